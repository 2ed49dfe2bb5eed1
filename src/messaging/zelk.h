// ZELK messages: numbered message files in the directory that the ZELK interface watches, each one
// queue entry with header lines naming the computer it goes to and the processes involved.
#pragma once

#include <string>
#include <string_view>

#include "messaging/messaging.h"

namespace messaging {

// Which process header line a message carries.
enum ToProcessType { kNoProcess = 0, kPathbookProcess = 1, kZelkProcess = 2 };

void ZelkLocate(Zelk& zelk);
// Writes one message file. `process` comes back holding the header line built from it, with its
// line end (empty for kNoProcess). A target of "" goes to the source of the last ZelkReceive,
// "[don't]" writes no "ToName" line. Gives false, writing nothing, when C:\Pathbook names no
// ZELK directory.
bool ZelkPost(Zelk& zelk, std::string_view sending_process, std::string& process, int type,
              std::string_view target, std::string_view text);
bool ZelkSendText(Zelk& zelk, std::string_view sending_process, std::string& process, int type,
                  std::string_view target, std::string_view text);
bool ZelkDisplay(Zelk& zelk, std::string_view computer, std::string_view text);
bool ZelkDisconnect(Zelk& zelk, std::string_view name);
std::string ZelkReceive(Zelk& zelk, std::string_view application);
void ZelkStartLog(Zelk& zelk, bool keep_old);

// A ZELK_use.log record, written only while ZelkLogging is on.
void LogZelk(Zelk& zelk, std::string_view message);

}  // namespace messaging
