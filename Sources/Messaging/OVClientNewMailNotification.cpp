/*
 * Collects new messages as the mail client reports them and turns them into bubbles when the host
 * polls. NewMailExists only puts messages into pending_; PollResponses first takes a reaction from
 * the bubble service, then shows what may be shown. That order lets an ordinary bubble reported
 * gone make room for the next one within the same poll. current_ holds the ordinary bubble and
 * high_ the high-importance ones, each with its message, so a reaction leads back to the message
 * behind it. The outer class passes its calls to an Impl, which exists from the first attach on.
 */
#include "Messaging/OVClientNewMailNotification.hpp"

#include <algorithm>
#include <vector>

#include <Bubblix/Bubble.hpp>
#include <Bubblix/BubbleService.hpp>
#include <QN/Exceptions.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <VX/SystemDialogs.hpp>

#include "Base/UIUtilities.hpp"
#include "Messaging/MailClient.hpp"
#include "Messaging/MailClientObserver.hpp"
#include "Messaging/ProjectMembers.hpp"

namespace OVC {

namespace {

using BubbleRef = BubbleService::BubbleRef;
using MailRef = QN::Ref<ClientMail>;

constexpr int16_t kStrings = 32114;
enum StringIndex : int16_t { kMessage = 1, kFrom = 2 };
constexpr int64_t kResponseWaitMs = 1;
constexpr int32_t kBubbleGone = 0;
constexpr int32_t kBubbleClicked = 2;
constexpr short kBeepSound = 9;
constexpr int kPhotoWidth = 28;
constexpr int kPhotoHeight = 37;
// The backgrounds by the number of blanks the body ends with (0 to 5); the high-importance picture of a
// design is the next id.
constexpr VX::ResourceId kDesigns[] = {1100, 1110, 1120, 1130, 1140, 1150};
constexpr VX::ResourceId kWhiteTextDesign = 1130;

VX::Rect Box(int left, int top, int right, int bottom) { return VX::Rect{left, top, right, bottom}; }

// Counts spaces from the end and stops at the first other character, a line break included. A body
// ending in two spaces gives 2, an empty one 0, and one of spaces only its whole length.
size_t TrailingBlanks(const QN::UniString& text) {
  size_t blanks = 0;
  while (blanks < text.GetLength() && text[text.GetLength() - 1 - blanks] == u' ') ++blanks;
  return blanks;
}

}  // namespace

class OVClientNewMailNotification::Impl : public MailClientObserver {
 public:
  explicit Impl(MailClient& client) : service_("New Mail Notification"), members_(&client.GetProjectMembers()) {
    client.Attach(*this);
  }
  // The client may be gone already (only one lives at a time): the observer's own links know where it is
  // attached, never a reference to the client.
  ~Impl() override { DetachFromAllSources(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void NewMailExists(MailClient&, MailArrayRef mails, RefreshMailListReason::Value reason) override;
  QN::Array<Response> PollResponses();
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // The member list need not outlive the client: bubbles shown later go without the members' photos.
  void SourceDestroyed(QN::TS::EventSource&) override { members_ = nullptr; }

 protected:
  void _MailListChanged(VM, MailClient&) override {}

 private:
  // Keeps the message beside its bubble, because HandleResponse identifies a reaction by the
  // bubble alone.
  struct Shown {
    BubbleRef bubble;
    MailRef mail;
  };

  void HandleResponse(QN::Array<Response>& result);
  bool ShowPending();
  void ShowBubble(const MailRef& mail, bool high);
  BubbleRef CreateBubble(const ClientMail& mail);
  std::vector<Shown>::iterator FindHigh(const BubbleRef& bubble);

  BubbleService service_;
  // Messages collected but not shown yet, in order of arrival. Disabling stops additions and
  // leaves these in place.
  QN::Array<MailRef> pending_;
  // Its null mail means that no ordinary bubble holds the place; ShowPending tests exactly that.
  Shown current_;
  std::vector<Shown> high_;
  bool enabled_ = true;
  // Borrowed from the client and null once the client is destroyed, so it needs a test before each
  // use.
  const ProjectMembers* members_;
};

void OVClientNewMailNotification::Impl::NewMailExists(MailClient&, MailArrayRef mails,
                                                      RefreshMailListReason::Value reason) {
  if (!enabled_ || reason != RefreshMailListReason::ServerSignal || mails.IsNull()) return;
  for (const MailRef& mail : *mails) {
    // A null entry ends the call with an exception; the messages before it in the list are already
    // in pending_ and stay there.
    if (mail.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
    if (!mail->IsSent()) pending_.Push(mail);
  }
}

QN::Array<OVClientNewMailNotification::Response> OVClientNewMailNotification::Impl::PollResponses() {
  QN::Array<Response> result;
  HandleResponse(result);
  if (ShowPending()) OUBeep(kBeepSound);
  return result;
}

std::vector<OVClientNewMailNotification::Impl::Shown>::iterator OVClientNewMailNotification::Impl::FindHigh(
    const BubbleRef& bubble) {
  // Compares object addresses, so two bubbles with equal content remain distinct. The result is
  // high_.end() for an unknown bubble.
  return std::find_if(high_.begin(), high_.end(), [&](const Shown& s) { return s.bubble.Get() == bubble.Get(); });
}

// A reaction is matched to its own bubble, so one for a bubble this notification does not know neither
// releases the ordinary bubble showing nor answers with its message.
void OVClientNewMailNotification::Impl::HandleResponse(QN::Array<Response>& result) {
  BubbleService::Response response;
  try {
    if (!service_.TakeResponse(response, kResponseWaitMs)) return;
  } catch (const QN::InterruptedException&) {
    // An interrupted wait counts as no reaction, and the poll goes on to show pending messages.
    return;
  }
  const auto high = FindHigh(response.bubble);
  const bool current = !current_.bubble.IsNull() && current_.bubble.Get() == response.bubble.Get();
  if (response.type == kBubbleGone) {
    if (high != high_.end()) {
      high_.erase(high);
    } else if (current) {
      // Emptying current_ frees the place for the next ordinary message.
      current_ = Shown();
    }
  } else if (response.type == kBubbleClicked) {
    // A click takes the bubble from the service but leaves its entry in current_ or high_. The
    // entry goes when kBubbleGone is reported for that bubble, and until then the next ordinary
    // message waits.
    service_.Remove(response.bubble);
    MailRef mail;
    if (high != high_.end()) {
      mail = high->mail;
    } else if (current) {
      mail = current_.mail;
    }
    result.Push(Response{mail, 0});
  }
}

bool OVClientNewMailNotification::Impl::ShowPending() {
  bool shown = false;
  QN::Array<MailRef> kept;
  // ShowBubble fills current_ during the walk, so at most one ordinary message gets through. With
  // nothing showing and ordinary A, high B, ordinary C pending, A and B are shown and C is kept
  // for a later poll.
  for (const MailRef& mail : pending_) {
    if (mail->GetImportance() == ClientMail::Importance::High) {
      ShowBubble(mail, /*high=*/true);
      shown = true;
    } else if (!current_.mail.IsNull()) {
      kept.Push(mail);
    } else {
      ShowBubble(mail, /*high=*/false);
      shown = true;
    }
  }
  // Replaced only after the loop, which is still walking pending_ until then.
  pending_ = kept;
  return shown;
}

void OVClientNewMailNotification::Impl::ShowBubble(const MailRef& mail, bool high) {
  BubbleRef bubble = CreateBubble(*mail);
  service_.Show(bubble);
  if (high) {
    high_.push_back({bubble, mail});
  } else {
    current_ = {bubble, mail};
  }
}

BubbleService::BubbleRef OVClientNewMailNotification::Impl::CreateBubble(const ClientMail& mail) {
  // The cap keeps the index inside kDesigns: seven blanks become 5 and give 1150. Three blanks
  // give 1130, the design with white text, and a high-importance message then loads picture 1131.
  const size_t blanks = std::min<size_t>(TrailingBlanks(mail.GetBodyText()), std::size(kDesigns) - 1);
  const VX::ResourceId design = kDesigns[blanks];
  const Gfx::Color color = design == kWhiteTextDesign ? Gfx::Color(255, 255, 255, 255) : Gfx::Color(0, 0, 0, 255);
  RodEruziri::NativeImage photo;
  int16_t id = 0;
  if (members_ != nullptr && members_->GetUserIdFromLoginName(mail.GetSender(), id)) {
    photo = members_->GetImageFromId(id);
  }
  // The photo is still empty here when the member list is gone or does not know the sender; the
  // default picture is asked for in that case. The size of 28 by 37 matches the box 50 to 78 by 90
  // to 127 below.
  photo = GetUserPhoto(photo, kPhotoWidth, kPhotoHeight, /*useDefault=*/true, /*veil=*/false);
  const bool high = mail.GetImportance() == ClientMail::Importance::High;
  RodEruziri::NativeImage background = RodEruziri::NativeImage::FromResource(
      GetLibResModule(), static_cast<VX::ResourceId>(high ? design + 1 : design), RodEruziri::ImageFormat::PNG);
  auto bubble = QN::MakeCounted<Bubble>(std::move(background), Box(186, 70, 206, 88), Box(99, 68, 151, 80), !high);
  bubble->AddImage(photo, Box(50, 90, 78, 127));
  bubble->AddText(GetLibResIndString(kStrings, kMessage), Box(84, 89, 206, 102), 0, 16, color);
  bubble->AddText(GetLibResIndString(kStrings, kFrom), Box(84, 102, 206, 112), 8, 0, color);
  // Without the member list, the full name carried by the message itself is shown.
  const QN::UniString sender = members_ != nullptr
                                   ? members_->GetShownSenderName(mail.GetSender(), mail.GetSenderFullName())
                                   : mail.GetSenderFullName();
  bubble->AddText(sender, Box(84, 112, 206, 129), 0, 0, color);
  bubble->AddText(mail.GetBodyText(), Box(48, 135, 206, 196), 4, 0, color);
  return bubble;
}

OVClientNewMailNotification::OVClientNewMailNotification() = default;

OVClientNewMailNotification::~OVClientNewMailNotification() = default;

void OVClientNewMailNotification::AttachToMailClient(MailClient& client) {
  // The earlier Impl is destroyed first, so it has left its client and given up its bubble service
  // before the new one is built. make_unique alone would have both alive for a moment.
  impl_.reset();
  // A new Impl starts enabled, whatever was set on the earlier one.
  impl_ = std::make_unique<Impl>(client);
}

void OVClientNewMailNotification::EnableNotification() {
  if (impl_) impl_->SetEnabled(/*enabled=*/true);
}

void OVClientNewMailNotification::DisableNotification() {
  if (impl_) impl_->SetEnabled(/*enabled=*/false);
}

QN::Array<OVClientNewMailNotification::Response> OVClientNewMailNotification::GetNewMailResponses() {
  return impl_ ? impl_->PollResponses() : QN::Array<Response>();
}

}  // namespace OVC
