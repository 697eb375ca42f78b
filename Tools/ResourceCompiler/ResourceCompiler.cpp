// vxrc, the resource compiler: reads the library's resource files (the text format of VX::ResourceParser),
// checks them as a whole and writes one C++ source that holds every resource's text, so that the resources
// are part of the library that compiles the source.
//
//   vxrc --output <file.cpp> --function <Namespace::Function> --root <folder> <resource file>...
//
// The generated function returns std::span<const VX::CompiledResource>, sorted by type and id. The output is
// rewritten only when its content changes.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <IO/AtomicFileWriter.hpp>
#include <IO/Errors.hpp>
#include <IO/Location.hpp>
#include <QN/UniString.hpp>
#include <VX/ResourceParser.hpp>

namespace {

struct Options {
  std::filesystem::path output;
  std::string function;
  std::filesystem::path root;
  std::vector<std::filesystem::path> files;
};

struct Entry {
  std::string source;  // file name relative to the root
  VX::ParsedResource resource;
  std::string text;  // the resource's own lines
};

class CompileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Options may come in any order, and a repeated one keeps its last value. Whatever is not one of
// the three options counts as an input file, even when it starts with dashes.
Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // Advances i, so that the loop does not take the value for the next argument.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw CompileError(argument + " needs a value");
      return argv[++i];
    };
    if (argument == "--output")
      options.output = value();
    else if (argument == "--function")
      options.function = value();
    else if (argument == "--root")
      options.root = value();
    else
      options.files.emplace_back(argument);
  }
  if (options.output.empty() || options.function.empty() || options.root.empty()) {
    throw CompileError("usage: vxrc --output <file.cpp> --function <Namespace::Function> --root <folder> <file>...");
  }
  return options;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CompileError("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A final newline adds no empty line, and a last line without one is still kept.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Cuts each parsed resource's own lines out of its file. Line numbers start at 1: a resource with
// firstLine 3 and lastLine 4 takes lines[2] and lines[3]. Each line gets a newline back, so the
// text ends in one even when the file does not.
std::vector<Entry> ReadEntries(const Options& options) {
  std::vector<Entry> entries;
  for (const std::filesystem::path& file : options.files) {
    // Relative to the root with forward slashes, so error places and the generated source do not
    // depend on where the root lies.
    std::string source = std::filesystem::relative(file, options.root).generic_string();
    std::string text = ReadFile(file);
    std::vector<std::string> lines = SplitLines(text);
    for (VX::ParsedResource& resource : VX::ResourceParser::Parse(text, source)) {
      std::string own;
      for (int line = resource.firstLine; line <= resource.lastLine; ++line) {
        own += lines[static_cast<size_t>(line - 1)];
        own += '\n';
      }
      entries.push_back(Entry{source, std::move(resource), std::move(own)});
    }
  }
  return entries;
}

std::string Place(const Entry& entry) { return entry.source + ":" + std::to_string(entry.resource.firstLine); }

std::string Name(const Entry& entry) {
  return std::string(VX::ResourceTypeName(entry.resource.type)) + " " + std::to_string(entry.resource.id);
}

// Every (type, id) once; help tables belong to a dialog and name only its items; icons that items show exist.
void CheckWhole(const std::vector<Entry>& entries) {
  // Holds pointers into entries, which stays unchanged for the whole check.
  std::map<std::pair<VX::ResourceType, VX::ResourceId>, const Entry*> seen;
  for (const Entry& entry : entries) {
    auto [it, added] = seen.emplace(std::make_pair(entry.resource.type, entry.resource.id), &entry);
    // emplace leaves the first entry in place on a duplicate key, so it->second is the earlier
    // one, in the order of the files given.
    if (!added) throw CompileError(Place(entry) + ": " + Name(entry) + " is already given at " + Place(*it->second));
  }
  // A second pass, once seen is complete: a help table or an item may refer to a resource that
  // comes later or in another file.
  for (const Entry& entry : entries) {
    if (const auto* help = std::get_if<VX::HelpResource>(&entry.resource.data)) {
      auto dialog = seen.find({VX::ResourceType::Dialog, help->id});
      if (dialog == seen.end())
        throw CompileError(Place(entry) + ": help table " + std::to_string(help->id) + " has no dialog");
      const auto& items = std::get<VX::DialogResource>(dialog->second->resource.data).items;
      for (const VX::HelpItemResource& item : help->items) {
        // With one item in the dialog, index 1 passes and index 2 is refused.
        if (static_cast<size_t>(item.index) > items.size()) {
          throw CompileError(Place(entry) + ": help item " + std::to_string(item.index) + " beyond the dialog's " +
                             std::to_string(items.size()) + " items");
        }
      }
    }
    if (const auto* dialog = std::get_if<VX::DialogResource>(&entry.resource.data)) {
      for (const VX::ItemResource& item : dialog->items) {
        // An icon of 0 or less is not looked up.
        if (item.icon > 0 && !seen.contains({VX::ResourceType::Icon, item.icon})) {
          throw CompileError(Place(entry) + ": item " + std::to_string(item.index) + " shows icon " +
                             std::to_string(item.icon) + ", which no icon resource gives");
        }
      }
    }
  }
}

// Quotes, backslashes and newlines need no escaping in a raw literal; the one text that would end
// it early is the closing sequence, so that is refused.
std::string RawLiteral(const std::string& text, const std::string& where) {
  static const std::string kDelimiter = "vxr";
  if (text.find(")" + kDelimiter + "\"") != std::string::npos) throw CompileError(where + ": text holds )vxr\"");
  return "R\"" + kDelimiter + "(" + text + ")" + kDelimiter + "\"";
}

std::string TypeExpression(VX::ResourceType type) {
  switch (type) {
    case VX::ResourceType::Dialog:
      return "VX::ResourceType::Dialog";
    case VX::ResourceType::Help:
      return "VX::ResourceType::Help";
    case VX::ResourceType::Alert:
      return "VX::ResourceType::Alert";
    case VX::ResourceType::StringList:
      return "VX::ResourceType::StringList";
    case VX::ResourceType::Icon:
      return "VX::ResourceType::Icon";
    case VX::ResourceType::Picture:
      return "VX::ResourceType::Picture";
  }
  // Reached only by a value outside the cases above, such as a type added to the enumeration but
  // not here; the output is then not written.
  throw CompileError("unknown resource type");
}

// Takes its own copy of the entries to sort. CheckWhole has made sure that no (type, id) repeats,
// so the order, and with it the output, is the same whatever order the files are named in.
std::string Generate(std::vector<Entry> entries, const std::string& function) {
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::make_pair(a.resource.type, a.resource.id) < std::make_pair(b.resource.type, b.resource.id);
  });
  // The last :: divides the name: Demo::GetResources gives Demo and GetResources, and A::B::F
  // gives A::B and F. Without one, the function goes into the global namespace.
  size_t split = function.rfind("::");
  std::string space = split == std::string::npos ? std::string() : function.substr(0, split);
  std::string name = split == std::string::npos ? function : function.substr(split + 2);

  std::ostringstream out;
  out << "// Generated by vxrc from the files under Resources/; edit those files, not this one.\n"
      << "#include <span>\n\n#include <VX/CompiledResource.hpp>\n\nnamespace {\n\n"
      << "constexpr VX::CompiledResource kResources[] = {\n";
  for (const Entry& entry : entries) {
    out << "    {" << TypeExpression(entry.resource.type) << ", " << entry.resource.id << ", \"" << entry.source
        << "\",\n     " << RawLiteral(entry.text, Place(entry)) << "},\n";
  }
  out << "};\n\n}  // namespace\n\n";
  if (!space.empty()) out << "namespace " << space << " {\n\n";
  out << "std::span<const VX::CompiledResource> " << name << "() { return kResources; }\n";
  if (!space.empty()) out << "\n}  // namespace " << space << "\n";
  return out.str();
}

void WriteIfChanged(const std::filesystem::path& path, const std::string& content) {
  std::error_code ignored;
  // An unchanged file keeps its modification time, so a build that depends on it has nothing to
  // redo. If existence cannot be determined, the file is written.
  if (std::filesystem::exists(path, ignored) && ReadFile(path) == content) return;
  // Made absolute because a bare file name has an empty parent path, which create_directories
  // cannot create.
  std::filesystem::path target = std::filesystem::absolute(path).lexically_normal();
  std::filesystem::create_directories(target.parent_path());
  if (IO::AtomicFileWriter::ReplaceContent(IO::LocationFromPath(QN::UniString(target.string())), content) !=
      IO::Error::NoError) {
    throw CompileError("cannot write " + path.string());
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options = ReadOptions(argc, argv);
    std::vector<Entry> entries = ReadEntries(options);
    CheckWhole(entries);
    // Reading, checking and generating all finish before WriteIfChanged runs, so a fault in them
    // leaves the earlier output as it was.
    WriteIfChanged(options.output, Generate(std::move(entries), options.function));
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "vxrc: " << error.what() << '\n';
  }
  return 1;
}
