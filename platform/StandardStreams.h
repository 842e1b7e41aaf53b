#pragma once

namespace tovrin {

// The log survives a closed, full or vanished output.
void keepStandardDescriptorsOpen();
void retryLogAfterFailedWrite();

}  // namespace tovrin
