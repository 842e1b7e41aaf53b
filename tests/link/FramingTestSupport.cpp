#include "tests/link/FramingTestSupport.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <exception>

#include "tests/support/LogCapture.h"

namespace tovrin {

FramingRun frameReads(const std::vector<std::string>& reads) {
  FramingRun run;
  MessageFramer framer;
  MessageQueue queue;
  LogCapture capture;
  try {
    for (const std::string& bytes : reads) {
      FramedRead read;
      read.queued = framer.receive(bytes.data(), bytes.size(), queue);
      read.bufferAfter = framer.pending();
      // Reached only when receive returns, so a read that throws leaves no entry.
      run.reads.push_back(read);
    }
  } catch (const std::exception& e) {
    // In the program nothing catches it, so it ends the process.
    run.exception = e.what();
  }
  // Taken after the catch, so lines logged before a throw are kept too.
  run.log = capture.text();
  for (; !queue.empty(); queue.pop()) run.messages.push_back(queue.front());
  return run;
}

Json::Value readerValue(const std::string& text) {
  Json::Reader reader;
  Json::Value value;
  // The last argument turns comment collection on.
  EXPECT_TRUE(reader.parse(text.data(), text.data() + text.size(), value, true))
      << "the test's own expectation is not JSON: " << text;
  return value;
}

std::string styled(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value);
}

}  // namespace tovrin
