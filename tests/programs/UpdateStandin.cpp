// Stands in for the tool's programs in the update tests, on every system:
//   --self-check  answers as version 0.0.010 of the tool would
//   --sleep N     runs for N seconds (an instance that keeps running, its file in use)
//   otherwise     notes that it was started, in started.txt of its working folder
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--self-check") == 0) {
        std::puts("VorlinUsbDeviceRFTool 0.0.010");
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "--sleep") == 0) {
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[2])));
        return 0;
    }
    // Written whole under another name first: a reader never sees half of it.
    {
        std::ofstream note("started.tmp");
        note << std::filesystem::current_path().string() << '\n';
    }
    std::filesystem::rename("started.tmp", "started.txt");
    return 0;
}
