#include <WR/RollDownModalDialog.hpp>

#include <algorithm>

#include <VX/ItemData.hpp>
#include <VX/PanelAccess.hpp>
#include <VX/ResourceAccess.hpp>
#include <VX/SimpleTab.hpp>
#include <VX/TabPage.hpp>

namespace WR {

namespace {

constexpr int kWidth = 600;
constexpr int kMargin = 10;
constexpr int kButtonHeight = 24;
constexpr int kTitleBarHeight = 24;
constexpr int kPageHeight = 300;
constexpr int kTitleTop = 4;  // the title's text in its line
constexpr short kOkItem = 1;
constexpr short kCancelItem = 2;

// The run-time layout: the two buttons at the bottom right of a dialog with no panels yet.
VX::DialogResource MakeLayout(const QN::String& okText, short okWidth, const QN::String& cancelText, short cancelWidth,
                              const VX::Point* position) {
  VX::DialogResource layout;
  layout.kind = VX::PanelKind::Modal;
  layout.width = kWidth;
  layout.height = 2 * kMargin + kButtonHeight;
  layout.grow = 3;
  if (position != nullptr) layout.position = *position;
  const int buttonTop = layout.height - kMargin - kButtonHeight;
  const int okLeft = kWidth - kMargin - okWidth;
  VX::ItemResource ok;
  ok.index = kOkItem;
  ok.kind = VX::ItemKind::Button;
  ok.rect = VX::Rect::FromSize(okLeft, buttonTop, okWidth, kButtonHeight);
  ok.text = okText.ToUniString();
  VX::ItemResource cancel = ok;
  cancel.index = kCancelItem;
  cancel.rect = VX::Rect::FromSize(okLeft - kMargin - cancelWidth, buttonTop, cancelWidth, kButtonHeight);
  cancel.text = cancelText.ToUniString();
  layout.items = {ok, cancel};
  return layout;
}

class RollPanel : public IRollPanel {
 public:
  RollPanel(VX::Panel& dialog, short tabItem) : dialog_(dialog), tabControl_(dialog, tabItem) {}
  QN::UniString GetTitle() const override { return title_; }
  void SetTitle(const QN::UniString& title) override {
    title_ = title;
    if (titleItem_ != 0) dialog_.GetItemData(titleItem_).text = title;
  }
  VX::Icon GetIcon() const override { return icon_; }
  void SetIcon(const VX::Icon& icon) override { icon_ = VX::ResolveActiveModule(icon); }
  short GetState() const override { return state_; }
  void SetState(short state) override { state_ = state; }
  VX::TabControl& GetTabControl() override { return tabControl_; }

  // The title line above the panel's area, once the panel is shown (0 before).
  short GetTitleItem() const { return titleItem_; }
  void SetTitleItem(short item) {
    titleItem_ = item;
    SetTitle(title_);
  }
  // The height of the panel's page area: kPageHeight, or the height its tallest page is laid out for when that
  // is more.
  int GetPageHeight() const {
    int height = kPageHeight;
    for (short number = 1; number <= tabControl_.GetTabPageCount(); ++number) {
      const VX::TabPage& page = *tabControl_.GetTabPage(number);
      const std::shared_ptr<const VX::DialogResource> layout =
          VX::ResourceAccess::FindDialog(page.GetResourceId(), page.GetResourceModule());
      height = std::max(height, layout != nullptr ? static_cast<int>(layout->height) : page.GetClientHeight());
    }
    return height;
  }
  // Gives the area and its pages `rect`. The pages take its size as they took the area's when they were made,
  // which left their items where their layout puts them.
  void SetArea(const VX::Rect& rect) {
    tabControl_.GetData().rect = rect;
    for (short number = 1; number <= tabControl_.GetTabPageCount(); ++number) {
      VX::PanelAccess::SetClientSize(*tabControl_.GetTabPage(number), rect.GetWidth(), rect.GetHeight());
    }
  }

 private:
  VX::Panel& dialog_;
  VX::SimpleTab tabControl_;
  short titleItem_ = 0;
  QN::UniString title_;
  VX::Icon icon_;
  short state_ = 1;
};

}  // namespace

class RollDownModalDialog::Surface : public IRollDownSurface {
 public:
  explicit Surface(VX::ModalDialog& dialog) : dialog_(dialog) {}

  IRollPanelGroup* GetPanelGroup() override {
    if (groups_.empty()) groups_.push_back(std::make_unique<Group>(*this));
    return groups_.front().get();
  }
  // Lays the group's panels out to fit their pages, each under its title line.
  void ShowGroup(IRollPanelGroup* group) override {
    shown_ = group;
    for (const auto& own : groups_) {
      if (own.get() == group) LayOut(*own);
    }
  }
  IRollPanelGroup* GetShownGroup() const override { return shown_; }
  short GetGroupCount() const override { return static_cast<short>(groups_.size()); }
  IRollPanelGroup* GetGroup(short index) const override {
    return index >= 1 && static_cast<size_t>(index) <= groups_.size() ? groups_[static_cast<size_t>(index - 1)].get()
                                                                      : nullptr;
  }
  IRollPanel* GetSeparatePanel() const override { return nullptr; }

 private:
  class Group : public IRollPanelGroup {
   public:
    explicit Group(Surface& surface) : surface_(surface) {}
    IRollPanel* CreatePanel() override {
      panels_.push_back(std::make_unique<RollPanel>(surface_.dialog_, surface_.AddPanelArea()));
      return panels_.back().get();
    }
    short GetPanelCount() const override { return static_cast<short>(panels_.size()); }
    IRollPanel* GetPanel(short index) const override {
      return index >= 1 && static_cast<size_t>(index) <= panels_.size() ? panels_[static_cast<size_t>(index - 1)].get()
                                                                        : nullptr;
    }
    const std::vector<std::unique_ptr<RollPanel>>& GetPanels() const { return panels_; }

   private:
    Surface& surface_;
    std::vector<std::unique_ptr<RollPanel>> panels_;
  };

  // Grows the dialog by one panel, moving the buttons down, and adds the panel's tab control item.
  short AddPanelArea() {
    const int top = panelsBottom_ + kTitleBarHeight;
    const int grow = kTitleBarHeight + kPageHeight + kMargin;
    panelsBottom_ += grow;
    VX::PanelAccess::SetClientSize(dialog_, dialog_.GetClientWidth(), dialog_.GetClientHeight() + grow);
    for (short button : {kOkItem, kCancelItem}) dialog_.GetItemData(button).rect.Offset(0, grow);
    VX::ItemResource area;
    area.index = static_cast<short>(dialog_.GetItemCount() + 1);
    area.kind = VX::ItemKind::SimpleTab;
    area.rect = VX::Rect::FromSize(kMargin, top, kWidth - 2 * kMargin, kPageHeight);
    return VX::PanelAccess::AddItem(dialog_, area).GetIndex();
  }

  // Stacks the panels from the top, each area as tall as its page with its title line above it, and puts the
  // buttons under them. A panel's title line is added as an item after every panel's area, so the areas keep
  // their item numbers.
  void LayOut(const Group& group) {
    int top = 0;
    for (const std::unique_ptr<RollPanel>& panel : group.GetPanels()) {
      if (panel->GetTitleItem() == 0) panel->SetTitleItem(AddTitleItem());
      dialog_.GetItemData(panel->GetTitleItem()).rect =
          VX::Rect::FromSize(kMargin, top + kTitleTop, kWidth - 2 * kMargin, kTitleBarHeight - kTitleTop);
      const int height = panel->GetPageHeight();
      panel->SetArea(VX::Rect::FromSize(kMargin, top + kTitleBarHeight, kWidth - 2 * kMargin, height));
      top += kTitleBarHeight + height + kMargin;
    }
    const int clientHeight = top + 2 * kMargin + kButtonHeight;
    VX::PanelAccess::SetClientSize(dialog_, dialog_.GetClientWidth(), clientHeight);
    for (short button : {kOkItem, kCancelItem}) {
      VX::Rect& rect = dialog_.GetItemData(button).rect;
      rect.Offset(0, clientHeight - kMargin - kButtonHeight - rect.GetTop());
    }
    panelsBottom_ = top;
  }

  short AddTitleItem() {
    VX::ItemResource title;
    title.index = static_cast<short>(dialog_.GetItemCount() + 1);
    title.kind = VX::ItemKind::LeftText;
    return VX::PanelAccess::AddItem(dialog_, title).GetIndex();
  }

  VX::ModalDialog& dialog_;
  std::vector<std::unique_ptr<Group>> groups_;
  IRollPanelGroup* shown_ = nullptr;
  int panelsBottom_ = 0;
};

RollDownModalDialog::RollDownModalDialog(const QN::String& okText, short okWidth, const QN::String& cancelText,
                                         short cancelWidth, const VX::Point* position, short, short, const QN::Guid&)
    : VX::ModalDialog(MakeLayout(okText, okWidth, cancelText, cancelWidth, position), 0),
      surface_(std::make_unique<Surface>(*this)),
      ok_(*this, kOkItem),
      cancel_(*this, kCancelItem) {
  ok_.Attach(*this);
  cancel_.Attach(*this);
}

RollDownModalDialog::~RollDownModalDialog() {
  ok_.Detach(*this);
  cancel_.Detach(*this);
}

IRollDownSurface* RollDownModalDialog::GetRollDownSurface() { return surface_.get(); }

void RollDownModalDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &ok_)
    PostCloseRequest(1);
  else if (event.GetSource() == &cancel_)
    PostCloseRequest(2);
}

}  // namespace WR
