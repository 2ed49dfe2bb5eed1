// Files travel between nodes as a series of chunk messages, so that no file has to fit into one
// message or into memory, and a transfer that breaks off goes on from the bytes that arrived.
//
// The asking node pulls. A "fetch" names an offset, and the serving node answers with the chunks
// of one window from there, each naming the transfer, its offset and the file's whole size; the
// chunk that ends the file also carries the whole file's checksum. The asking node asks for the
// next window while the current one is still arriving, so the pipe stays full, and asks again
// from what it holds when nothing has arrived for a while (and the serving engine lives) or when
// its engine starts, waiting twice as long after each fetch that brought nothing. The serving
// node keeps nothing between fetches, so a restart of either side loses only what was on its way.
//
// A download does not wait for ever: one that gets no byte for the stall limit fails with what it
// waited for, and keeps its partial file for a retry, which goes on from there. A serving node
// that stops short of the size it announced marks its end with the checksum of what it sent, and
// the download fails at once.
//
// The chunks are appended in order to a partial file beside the target; a chunk that repeats
// or skips bytes is dropped. The partial file takes the target's place only once its size and
// checksum match the whole file's.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/transport/transport.h"
#include "platform/os.h"

namespace engine {

struct Engine;

inline constexpr int64_t kChunkBytes = 256 * 1024;
inline constexpr int64_t kWindowBytes = 32 * kChunkBytes;
// A download that hears nothing this long asks again from what it holds, and after each fetch
// that brought nothing waits twice as long, up to the longest quiet.
inline constexpr int64_t kQuietBeforeAskingAgainNs = 3LL * 1000000000;
inline constexpr int64_t kLongestQuietNs = 30LL * 1000000000;
// How long a download may go without a byte before it fails; the Pathbook key names it in
// seconds.
inline constexpr const char* kStallLimitKey = "ORVC Stall limit";
inline constexpr int64_t kStallLimitNs = 60LL * 1000000000;

struct DownloadProgress {
  int64_t heard_ns = 0;       // when a chunk last arrived, or the fetch went out
  int64_t asked_through = 0;  // where the window of the last fetch ends
  int64_t moved_ns = 0;       // when a byte last arrived, or the download was asked for
  int64_t quiet_ns = kQuietBeforeAskingAgainNs;  // the quiet after which it asks again
  bool noted = false;                            // whether its record says what it waits for
  // What the transfer's record says of it and never changes, read at its first chunk, so that a
  // chunk costs no reads of the record.
  bool known = false;
  std::string from;   // the node asked
  std::string token;  // that every answer must carry
  std::string to;     // the target file
  int64_t size = -1;  // the whole file's, once a chunk told it
  // The CRC-32 of the partial file's first crc_through bytes, taken as they arrived; -1 when
  // what the partial file holds was not all seen arriving (the file is read at the end instead).
  uint32_t crc = 0;
  int64_t crc_through = 0;
  int64_t held = 0;      // what the partial file holds
  int64_t recorded = 0;  // the progress written into the record last
};

// The checksum of what a serving node has sent of a file so far, carried from one fetch to the
// next, so that the file's last chunk need not read the whole file again for it. It holds for the
// file only while the file is the one it was taken of (the same state) and is asked for in order.
struct SentChecksum {
  std::string path;
  platform::FileInfo state;
  uint32_t crc = 0;
  int64_t through = 0;
};
// At most this many files' checksums are carried at once; a transfer beyond them reads its file
// again at its end, as one that restarted does.
inline constexpr size_t kSentChecksumsKept = 64;

// The downloads this engine waits for, by transfer number.
struct Downloads {
  std::map<std::string, DownloadProgress> waiting;
  bool taken_up = false;  // whether the ones an earlier run left unfinished are among them
};

// Where the chunks of a transfer gather.
std::string PartialPath(const std::string& target, const std::string& id);

// The stall limit this engine keeps to: the Pathbook's, else kStallLimitNs.
int64_t StallLimitNs(Engine& engine);
// Takes over the partial file that the failed download `earlier` kept, of the same file to the
// same target as the download `id`; gives the bytes it holds (0 when there is none to take).
int64_t TakeOverPartial(Engine& engine, const std::string& id, const std::string& earlier);
// Asks the node named in the transfer's record for its file from the offset on; false when the
// node is unknown. A request too big for the transport fails the download (and ends it).
bool AskForChunks(Engine& engine, const std::string& id, int64_t offset, int64_t now_ns);
// Answers a fetch, already found allowed, with the chunks of the file's window from the offset:
// the file is open, and was `size` bytes long when it was opened, which is all that is sent.
// Throws FileError when the file cannot be read to its size.
void SendChunks(Engine& engine, const SpoolMessage& fetch, platform::File& file, int64_t size,
                int64_t offset);
// The download this engine waits for under the number, with what its record says of it; none
// when it waits for no such download.
DownloadProgress* KnownDownload(Engine& engine, const std::string& id);
// Takes a chunk of a transfer that this node asked of the chunk's sender, with the right token.
void ReceiveChunk(Engine& engine, const std::string& id, const SpoolMessage& chunk);
// Writes into their records how far the downloads have come, once per round of received messages
// rather than at each chunk.
void RecordDownloadProgress(Engine& engine);
// Ends a download that cannot go on, and removes what arrived of it.
void FailDownload(Engine& engine, const std::string& id, const std::string& why);
// Ends a download that a program asked to stop ("cancel requested"), and removes what arrived.
void CancelDownload(Engine& engine, const std::string& id);
// Asks again for the downloads that have gone quiet, once their serving engine lives, fails those
// that got no byte for the stall limit, and ends those that a program cancelled; in its first
// round it takes up those that an earlier run of the engine left unfinished.
bool KeepDownloadsMoving(Engine& engine, int64_t now_ns);

}  // namespace engine
