# JsonCpp for the program. On the build machine it is Debian's libjsoncpp-dev.
find_package(jsoncpp CONFIG REQUIRED)
