#pragma once

#include <string>

namespace tovrin::sim {

// The firmware's command service address.
constexpr const char* kCameraAddress = "127.0.0.1";
constexpr int kCameraPort = 7878;

// Makes `listenFd` a non-blocking listening socket on the camera's address; false,
// with the reason in `problem`, when it cannot (most often: the port is taken).
bool listenOnCameraPort(int& listenFd, std::string& problem);

// Takes one waiting connection as a non-blocking socket; -1 when there is none.
int acceptConnection(int listenFd);

}  // namespace tovrin::sim
