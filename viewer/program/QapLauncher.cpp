// The file that users start: sets the viewer's environment (LaunchEnvironment.h)
// and starts the viewer's program file in the sub-folder beside it. It uses
// the C and C++ standard libraries alone, so that its own start costs next
// to nothing.
#include "viewer/app/LaunchEnvironment.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    (void)argc;
    // This file's folder (the link in the system's program folder resolved).
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    const size_t slash = length > 0 ? self.find_last_of('/', size_t(length)) : std::string::npos;
    if (length <= 0 || size_t(length) >= self.size() - 1 || slash == std::string::npos) {
        std::fprintf(stderr, "qap: cannot find the folder of the program file: %s\n", std::strerror(errno));
        return 127;
    }
    const std::string folder = self.substr(0, slash);
    const std::string program =
        folder + "/" + qap::kProgramSubfolder + "/" + std::string(self, slash + 1, size_t(length) - slash - 1);
    const bool tunables = qap::AddHugePageTunables();
    if (setenv(qap::kLauncherFolderVariable, folder.c_str(), 1) == 0)
        execv(program.c_str(), argv);
    const int error = errno;
    if (tunables)
        qap::RestoreUserTunables();
    unsetenv(qap::kLauncherFolderVariable);
    std::fprintf(stderr, "qap: cannot start %s: %s\n", program.c_str(), std::strerror(error));
    return 127;
}
