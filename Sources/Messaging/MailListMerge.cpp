#include "Messaging/MailListMerge.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace OVC::MailListMerge {

namespace {

// The messages of one id on both sides, counted by slot. A side that holds fewer of them than the base removed
// its first ones (removals take the first of an id), one that holds more added the last ones; so a side's
// messages take the slots from the number it removed on, and the two sides' messages of one slot are copies
// of one message (in the base, or the same addition on both sides: the same message from the server). A slot
// either side removed is left out.
struct IdState {
  size_t fileCount = 0;
  size_t ourCount = 0;
  size_t fileFirstSlot = 0;
  size_t oursFirstSlot = 0;
  // Where this process's messages of the id are: the first, then any others (an id held more than once).
  size_t ourFirstPlace = 0;
  std::vector<size_t> ourOtherPlaces;
  // How many of each side's messages of the id the walk over that side has met.
  size_t fileMet = 0;
  size_t oursMet = 0;

  void AddOurs(size_t place) {
    if (ourCount++ == 0) {
      ourFirstPlace = place;
    } else {
      ourOtherPlaces.push_back(place);
    }
  }
  void SetSlots(size_t baseCount, MailListFile::Found found) {
    // A message a read that found part of the list lacks may have been lost to damage: the file removed none.
    if (found == MailListFile::Found::PartOfList) baseCount = std::min(baseCount, fileCount);
    fileFirstSlot = baseCount - std::min(baseCount, fileCount);
    oursFirstSlot = baseCount - std::min(baseCount, ourCount);
  }
  size_t FirstKeptSlot() const { return std::max(fileFirstSlot, oursFirstSlot); }
  // The place of this process's copy of a slot, Entry::kNone when it holds none.
  size_t OursAt(size_t slot) const {
    if (slot < oursFirstSlot || slot - oursFirstSlot >= ourCount) return Entry::kNone;
    const size_t occurrence = slot - oursFirstSlot;
    return occurrence == 0 ? ourFirstPlace : ourOtherPlaces[occurrence - 1];
  }
  bool OnFileAt(size_t slot) const { return slot >= fileFirstSlot && slot - fileFirstSlot < fileCount; }
};

// The ids of the two lists, found by the lists' own strings (which outlive the merge), not by copies of them.
struct IdHash {
  size_t operator()(const QN::UniString* id) const { return QN::Hash()(*id); }
};
struct SameId {
  bool operator()(const QN::UniString* a, const QN::UniString* b) const { return *a == *b; }
};
using IdStates = std::unordered_map<const QN::UniString*, IdState, IdHash, SameId>;

}  // namespace

std::vector<Entry> Merge(const std::vector<const ClientMail*>& onFile, MailListFile::Found found, const IdCounts& base,
                         const std::vector<const ClientMail*>& ours) {
  // One look-up per message: each message's state is kept (a map's entries stay where they are).
  IdStates states;
  states.reserve(onFile.size() + ours.size());
  std::vector<IdState*> ourStates(ours.size());
  for (size_t j = 0; j < ours.size(); ++j) {
    ourStates[j] = &states[&ours[j]->GetId()];
    ourStates[j]->AddOurs(j);
  }
  std::vector<IdState*> fileStates(onFile.size());
  for (size_t i = 0; i < onFile.size(); ++i) {
    fileStates[i] = &states[&onFile[i]->GetId()];
    ++fileStates[i]->fileCount;
  }
  for (auto& [id, state] : states) {
    const auto inBase = base.find(*id);
    state.SetSlots(inBase == base.end() ? 0 : inBase->second, found);
  }
  std::vector<Entry> merged;
  merged.reserve(std::max(onFile.size(), ours.size()));
  for (size_t i = 0; i < onFile.size(); ++i) {
    IdState& state = *fileStates[i];
    const size_t slot = state.fileFirstSlot + state.fileMet++;
    if (slot >= state.FirstKeptSlot()) merged.push_back({i, state.OursAt(slot)});
  }
  for (size_t j = 0; j < ours.size(); ++j) {
    IdState& state = *ourStates[j];
    const size_t slot = state.oursFirstSlot + state.oursMet++;
    if (slot >= state.FirstKeptSlot() && !state.OnFileAt(slot)) merged.push_back({Entry::kNone, j});
  }
  return merged;
}

bool HasMarkOursLacks(const ClientMail& ours, const ClientMail& onFile) {
  return (onFile.IsRead() && !ours.IsRead()) || (onFile.IsHistorical() && !ours.IsHistorical());
}

void TakeMarks(ClientMail& mail, const ClientMail& onFile) {
  if (onFile.IsRead()) mail.SetRead();
  if (onFile.IsHistorical()) mail.SetHistorical();
  if (onFile.IsModify()) mail.SetModify(/*modify=*/true);
}

}  // namespace OVC::MailListMerge
