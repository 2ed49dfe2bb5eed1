/*
 * Writes and reads a one-line note, swallowing file errors on both sides.
 */
#include "engine/connection_note.h"

#include "platform/file_error.h"

namespace engine {

void NoteConnection(platform::Os& os, const std::string& line) {
  try {
    os.ReplaceFile(kConnectionNote, line + "\n");
  } catch (const platform::FileError&) {
  }
}

std::string NotedConnection(platform::Os& os) {
  try {
    if (!os.IsFile(kConnectionNote)) return {};
    std::string line = os.ReadAll(kConnectionNote);
    // Without a line end, find gives npos and the whole text is returned.
    return line.substr(0, line.find('\n'));
  } catch (const platform::FileError&) {
    return {};
  }
}

}  // namespace engine
