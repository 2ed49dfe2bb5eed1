/*
 * Asks the bucket's stream for the subjects under the bucket's prefix and keeps what follows it as
 * the keys, replacing the set only once an answer has come.
 */
#include "engine/transport/nats_bucket_keys.h"

namespace engine {

natsStatus NatsBucketKeys::Update(jsCtx* js, int64_t now_ns, bool afresh) {
  if (!afresh && listed_ns_ != 0 && now_ns - listed_ns_ < every_ns_) return NATS_OK;
  std::string prefix = "$KV." + bucket_ + ".";
  std::string filter = prefix + ">";
  jsOptions options;
  jsOptions_Init(&options);
  options.Stream.Info.SubjectsFilter = filter.c_str();
  jsStreamInfo* info = nullptr;
  natsStatus status = js_GetStreamInfo(&info, js, ("KV_" + bucket_).c_str(), &options, nullptr);
  // The time of the last list does not move here, so a list that was due stays due and the next
  // call asks again.
  if (status != NATS_OK) return listed_ns_ == 0 ? status : NATS_OK;
  keys_.clear();
  if (const jsStreamStateSubjects* subjects = info->State.Subjects) {
    for (int i = 0; i < subjects->Count; ++i) {
      std::string subject = subjects->List[i].Subject;
      // With bucket "b", the subject "$KV.b.n1" gives the key "n1".
      if (subject.starts_with(prefix)) keys_.insert(subject.substr(prefix.size()));
    }
  }
  jsStreamInfo_Destroy(info);
  listed_ns_ = now_ns;
  return NATS_OK;
}

}  // namespace engine
