// Process entry: the command line is the program's arguments joined by blanks.
#include <string>

#include "platform/wince/wince.h"
#include "shell/Shell.h"

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    std::u16string wide(line.size() + 1, u'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    if (n <= 0) wide[0] = u'\0';
    return WinMain(reinterpret_cast<HINSTANCE>(GetCurrentProcess()), nullptr,
                   argc > 1 ? &wide[0] : nullptr, SW_SHOW);
}
