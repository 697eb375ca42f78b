#pragma once

#include <vector>

#include <IO/Location.hpp>
#include <QN/UniString.hpp>

namespace VX {

// The system's dialog for choosing files to open or a file to save. There is no screen: the choice comes
// from the test driver (VX::Testing::AnswerFileDialog), which also records what each dialog offered.
//
// Thread rules: user-interface thread only.
class FileDialog {
 public:
  enum Type : short { OpenFile = 0, OpenMultipleFiles = 1, ChooseFolder = 2, SaveFile = 4 };

  // One entry of the dialog's type list.
  struct Filter {
    QN::UniString description;
    std::vector<QN::UniString> extensions;  // without the dot
  };

  explicit FileDialog(short type) : type_(type) {}
  virtual ~FileDialog() = default;

  short GetType() const { return type_; }
  void SetTitle(const QN::UniString& title) { title_ = title; }
  const QN::UniString& GetTitle() const { return title_; }
  void SetOKButtonText(const QN::UniString& text) { okText_ = text; }
  const QN::UniString& GetOKButtonText() const { return okText_; }
  void SetDefaultFileName(const QN::UniString& name) { defaultName_ = name; }
  const QN::UniString& GetDefaultFileName() const { return defaultName_; }
  void AddFilter(const Filter& filter) { filters_.push_back(filter); }
  const std::vector<Filter>& GetFilters() const { return filters_; }

  // Shows the dialog; true when the user chose something.
  bool Invoke();
  short GetSelectedFileCount() const { return static_cast<short>(selected_.size()); }
  // The chosen file `index` (0-based); the empty location when there is none.
  IO::Location GetSelectedFile(short index) const;

 private:
  short type_;
  QN::UniString title_;
  QN::UniString okText_;
  QN::UniString defaultName_;
  std::vector<Filter> filters_;
  std::vector<IO::Location> selected_;
};

}  // namespace VX
