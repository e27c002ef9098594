// pd_check_content: proves the game's content fair and whole; prints each problem with its file,
// object and place, and exits with 1 when there is any.
//   pd_check_content [--content DIR]... [--scene NAME]...
// Without --scene every scene of scenes.json is checked (with the segments their pools name).
// Several --content folders are searched in order, so a level author's folder can come first.
#include <cstdio>
#include <string>
#include <vector>

#include "contentcheck/ContentChecker.h"

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> roots;
    std::vector<std::string> scenes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--content" || arg == "--scene") && i + 1 < argc) {
            if (arg == "--content") roots.emplace_back(argv[++i]);
            else scenes.emplace_back(argv[++i]);
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: pd_check_content [--content DIR]... [--scene NAME]...\n");
            return 0;
        } else {
            std::fprintf(stderr, "pd_check_content: unknown argument \"%s\" (try --help)\n", arg.c_str());
            return 2;
        }
    }
    if (roots.empty()) roots.emplace_back(PD_CONTENT_DIR);
    contentcheck::ContentChecker checker(roots);
    std::vector<contentcheck::Problem> problems;
    if (scenes.empty()) {
        problems = checker.CheckAll();
    } else {
        for (const std::string& scene : scenes) problems = checker.CheckScene(scene);
    }
    for (const auto& p : problems) std::printf("%s\n", p.ToString().c_str());
    std::printf("%zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
    return problems.empty() ? 0 : 1;
}
