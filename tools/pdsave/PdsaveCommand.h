#pragma once
// The pdsave command line over the save-slot library.
//
//   pdsave list   [--data-dir DIR]
//   pdsave dump   [FILE] [--raw]
//   pdsave get    [FILE] KEY
//   pdsave set    [FILE] KEY VALUE
//   pdsave verify [FILE]
//
// FILE defaults to DIR/ID.sd from --data-dir (default ".") and --player-id. The player id that
// owns a file is --player-id, else the file's name without ".sd". The key and IV come from
// --key-hex/--iv-hex, else from the application's key settings (--keys FILE, default the
// content's savelib-keys.json). `set` goes through the store itself (with its write markers in
// --settings FILE, default DIR/savelib-settings.json, and a backup). Exit status: 0 success,
// 1 refused or broken file (reason on standard error), 2 usage error.

#include <ostream>
#include <string>
#include <vector>

namespace pdsave {

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pdsave
