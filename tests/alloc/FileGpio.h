#pragma once

// This binary's writeGpio: the real write to a control file (opened, written and
// closed each time, as on the camera), aimed at a file the test chose.
void setGpioFile(const char* path);
