#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include <QN/UniString.hpp>

namespace VX {

// The per-user store of small binary blocks, each under a name (list column layouts and the like). Blocks
// live in memory; once a folder is set they are also kept there, one file per name ("<coded name>.bin"),
// each replaced as a whole (IO::AtomicFileWriter: a temporary file renamed over the old one). So:
// - a failed write keeps the previous block;
// - processes saving the same name at once leave one of their blocks, never a mix, and a process never
//   overwrites what another saved under another name: no save merges or rewrites other names, so no lock
//   between processes is needed;
// - a block is read from its file once per process (the first Get after SetFolder or Clear) and kept in
//   memory, so a block another process saves later is seen after the next SetFolder or Clear;
// - a damaged file damages only its own block: the store hands its bytes back as they are (a file that is
//   not a regular file or cannot be read gives none), and the caller checks a block before it uses it.
//
// Thread rules: any thread.
class UserDataStore {
 public:
  using Block = std::vector<uint8_t>;

  // Stores `block` under `name`; returns false when it could not be written to the folder (the block is
  // then not kept).
  static bool Set(const QN::UniString& name, const Block& block);
  static std::optional<Block> Get(const QN::UniString& name);
  // The size of the block under `name`, or -1 when there is none.
  static int64_t GetSize(const QN::UniString& name);
  static void Remove(const QN::UniString& name);

  // Keeps the blocks in `folder` from now on (created when missing); an empty path keeps them in memory
  // only. Blocks already in memory are dropped.
  static void SetFolder(const std::filesystem::path& folder);
  // Forgets every block in memory (the folder's files stay).
  static void Clear();
};

}  // namespace VX
