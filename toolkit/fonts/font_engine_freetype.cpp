// SPDX-License-Identifier: MIT
// The FontEngine on FreeType, with its own faces and fontconfig for the rest.
//
// The design's window font, "MS Sans Serif", and its metric stand-ins
// (Liberation Sans, Arial) are drawn with the faces built into the program
// (built_in_faces.h), read from memory, so that the window looks the same
// whatever fonts the machine has. Another family is found by name and weight
// among the machine's scalable fonts through fontconfig, and where it is not
// installed the built-in faces stand in. A build without built-in faces finds
// every family through fontconfig: the stand-ins in order, then fontconfig's
// sans-serif. Each face is scaled so that its ascender plus descender is the
// FontStyle's line height; the sizes of one font file share one FreeType
// face. Glyphs are rendered anti-aliased once and kept; advances are whole
// pixels, so a text's width is the sum of its glyphs' advances.
//
// A character the face lacks is drawn from the first face of fontconfig's
// sort for the same family and weight that has it, at the same pixel size on
// the same baseline; the face itself draws all it covers, so the design's
// look and metrics stay. Fallback faces are opened once and kept, and asked
// for only when a glyph is first rendered. Characters are drawn one by one,
// left to right: no shaping, so joined scripts (Arabic) show their isolated
// forms and right-to-left text runs left to right.
//
// The default family's regular and bold faces are opened, and the hinter's
// analysis of each made, on a thread of the engine's own, started when the
// engine is made, so that they load while the program connects to the
// display and maps its first window; the first measure or drawing waits for
// that thread to end. Without built-in faces the thread also parses
// fontconfig's configuration to find them, and lets it go once they are open
// (its parsed files and the cache files it maps). The thread takes no
// signals: they stay with the program's own thread, which may be asleep
// waiting for one. fontconfig's configuration is otherwise loaded only when
// a face or a character the faces opened so far lack is asked for: with
// built-in faces, a start whose texts they cover never loads it, nor even
// the library (fontconfig_library.h). Where the library cannot be loaded,
// the engine does as where fontconfig finds no font.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file_name_rules.h"
#include "platform/process_heap.h"
#include "toolkit/fonts/built_in_face_stream.h"
#include "toolkit/fonts/built_in_faces.h"
#include "toolkit/fonts/font.h"
#include "toolkit/fonts/fontconfig_library.h"
#include "toolkit/fonts/signals_blocked.h"

namespace toolkit {
namespace {

// The design's metric stand-ins, tried in order after the requested family;
// the generic name last. The built-in faces are the first of them.
constexpr const char* kFallbackFamilies[] = {"Liberation Sans", "Arial"};
constexpr const char* kGenericFamily = "sans-serif";

// A font file on disk, or one built into the program (empty path).
struct FontFile {
  std::string path;
  int index = 0;
  std::span<const uint8_t> bytes;

  bool Found() const { return !path.empty() || !bytes.empty(); }
  // Tells files apart: a built-in one by where its bytes are.
  std::tuple<std::string, const uint8_t*, int> Key() const { return {path, bytes.data(), index}; }
};

struct Glyph {
  int left = 0;  // from the pen to the first column
  int top = 0;   // from the baseline up to the first row
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<uint8_t> coverage;  // rows * width, 0..255
};

// One font file opened, shared by its sizes, with the stream it reads from
// when it has one of its own.
class OpenFace {
 public:
  OpenFace(FT_Face face, std::unique_ptr<BuiltInFaceStream> stream)
      : stream_(std::move(stream)), face_(face) {}
  ~OpenFace() { FT_Done_Face(face_); }
  OpenFace(const OpenFace&) = delete;
  OpenFace& operator=(const OpenFace&) = delete;

  FT_Face get() const { return face_; }

 private:
  std::unique_ptr<BuiltInFaceStream> stream_;
  FT_Face face_;
};

// A face that has `code_point`, sized to `size` (26.6 pixels per em), or null.
using FallbackFinder = std::function<FT_Face(char32_t code_point, FT_F26Dot6 size)>;

// One face at one line height, with its rendered glyphs.
class SizedFace {
 public:
  SizedFace(FT_Face face, int line_height, FallbackFinder fallback)
      : face_(face), fallback_(std::move(fallback)) {
    FT_New_Size(face, &ft_size_);
    FT_Activate_Size(ft_size_);
    int extent = face->ascender - face->descender;
    if (FT_IS_SCALABLE(face) && extent > 0) {
      // 26.6 points at 72 dpi: the pixels per em that fit the line height.
      size_ = FT_F26Dot6(std::lround(64.0 * line_height * face->units_per_EM / extent));
      FT_Set_Char_Size(face, 0, size_, 72, 72);
      ascent_ = int(std::lround(double(line_height) * face->ascender / extent));
    } else {
      size_ = FT_F26Dot6(64 * line_height);
      ascent_ = line_height * 4 / 5;
    }
  }
  ~SizedFace() { FT_Done_Size(ft_size_); }
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;

  int Ascent() const { return ascent_; }

  const Glyph& GlyphFor(char32_t code_point) {
    auto [it, inserted] = glyphs_.try_emplace(code_point);
    if (inserted) Render(code_point, &it->second);
    return it->second;
  }

 private:
  void Render(char32_t code_point, Glyph* glyph) {
    FT_Activate_Size(ft_size_);
    FT_Face face = face_;
    FT_UInt index = FT_Get_Char_Index(face, code_point);
    if (index == 0) {
      if (FT_Face other = fallback_(code_point, size_)) {
        face = other;
        index = FT_Get_Char_Index(face, code_point);
      }
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    glyph->advance = int((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    glyph->width = int(bitmap.width);
    glyph->rows = int(bitmap.rows);
    glyph->coverage.resize(size_t(glyph->width) * glyph->rows);
    for (int y = 0; y < glyph->rows; ++y) {
      const uint8_t* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
      std::copy(row, row + glyph->width, glyph->coverage.begin() + ptrdiff_t(y) * glyph->width);
    }
  }

  FT_Face face_;
  FT_Size ft_size_ = nullptr;  // this line height's size of the shared face
  FallbackFinder fallback_;
  FT_F26Dot6 size_ = 0;
  int ascent_ = 0;
  std::unordered_map<char32_t, Glyph> glyphs_;
};

Color Blend(Color under, Color over, unsigned alpha) {
  Color out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    unsigned u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
    unsigned c = (o * alpha + u * (255 - alpha) + 127) / 255;
    out |= Color(c) << shift;
  }
  return out;
}

class FreeTypeFontEngine : public FontEngine {
 public:
  FreeTypeFontEngine() {
    platform::UseOneHeapForEveryThread();
    SignalsBlocked blocked;
    // Where no thread can be started, the load runs at the first use.
    loading_ = std::async(std::launch::async | std::launch::deferred, [this] { Load(); });
  }
  ~FreeTypeFontEngine() override {
    if (loading_.valid()) loading_.wait();
    faces_.clear();
    open_.clear();
    for (auto& [key, sorted] : sorted_) {
      if (sorted != nullptr) fc_->FcFontSetDestroy(sorted);
    }
    if (library_ != nullptr) FT_Done_FreeType(library_);
    if (config_ != nullptr) fc_->FcConfigDestroy(config_);
  }

  int TextWidth(const FontStyle& font, std::u32string_view text) override {
    SizedFace* face = FaceFor(font);
    if (face == nullptr) return 0;
    int width = 0;
    for (char32_t c : text) width += face->GlyphFor(c).advance;
    return width;
  }

  void DrawText(Bitmap& target, const Rect& clip, Point origin, const FontStyle& font,
                std::u32string_view text) override {
    SizedFace* face = FaceFor(font);
    if (face == nullptr) return;
    Rect area = clip.Intersect(Rect{0, 0, target.Width(), target.Height()});
    if (area.Empty()) return;
    int pen = origin.x;
    int baseline = origin.y + face->Ascent();
    for (char32_t c : text) {
      const Glyph& glyph = face->GlyphFor(c);
      Rect box{pen + glyph.left, baseline - glyph.top, glyph.width, glyph.rows};
      Rect visible = box.Intersect(area);
      for (int y = visible.top; y < visible.Bottom(); ++y) {
        const uint8_t* coverage = glyph.coverage.data() + size_t(y - box.top) * glyph.width;
        Color* row = target.Row(y);
        for (int x = visible.left; x < visible.Right(); ++x) {
          unsigned alpha = coverage[x - box.left];
          if (alpha != 0) row[x] = Blend(row[x], font.color, alpha);
        }
      }
      pen += glyph.advance;
    }
  }

 private:
  // On the loading thread: the library, and the files and faces of the
  // default family, regular and bold, analysed by the hinter; a
  // configuration loaded to find them goes.
  void Load() {
    FT_Init_FreeType(&library_);
    const FontStyle default_font;
    for (bool bold : {false, true}) FaceOf(FileFor(default_font.name, bold));
    // The hinter analyses a face (its blue zones, its scripts) when a first
    // glyph of it is loaded, whatever its size: done here, it is off the
    // program's way.
    for (bool bold : {false, true}) {
      FontStyle font;
      font.bold = bold;
      if (SizedFace* face = SizedFaceFor(font)) face->GlyphFor(U'o');
    }
    if (config_ != nullptr) fc_->FcConfigDestroy(config_);
    config_ = nullptr;
  }

  // fontconfig's configuration, loaded (and the library with it) when first
  // needed after the load; null when it cannot be, which is not tried again.
  // fc_ is set wherever a configuration is.
  FcConfig* Config() {
    if (config_ == nullptr && !config_failed_) {
      fc_ = Fontconfig();
      config_ = fc_ != nullptr ? fc_->FcInitLoadConfigAndFonts() : nullptr;
      config_failed_ = config_ == nullptr;
    }
    return config_;
  }

  // Waits for the load; every other member function runs after it.
  void Ready() {
    if (loading_.valid()) loading_.get();
  }

  SizedFace* FaceFor(const FontStyle& font) {
    Ready();
    return SizedFaceFor(font);
  }

  // The face for `font`, made once; FaceFor without the wait, for the load.
  SizedFace* SizedFaceFor(const FontStyle& font) {
    auto key = std::make_tuple(font.name, font.line_height, font.bold);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.get();
    std::unique_ptr<SizedFace> sized;
    if (FT_Face face = FaceOf(FileFor(font.name, font.bold))) {
      FallbackFinder fallback = [this, name = font.name, bold = font.bold](char32_t code_point,
                                                                           FT_F26Dot6 size) {
        return FallbackFace(name, bold, code_point, size);
      };
      sized = std::make_unique<SizedFace>(face, font.line_height, std::move(fallback));
    }
    return faces_.emplace(key, std::move(sized)).first->second.get();
  }

  // The file's face, opened once; null when it cannot be.
  FT_Face FaceOf(const FontFile& file) {
    auto key = file.Key();
    auto it = open_.find(key);
    if (it != open_.end()) return it->second ? it->second->get() : nullptr;
    FT_Face face = nullptr;
    std::unique_ptr<OpenFace> open;
    std::unique_ptr<BuiltInFaceStream> stream;
    FT_Error error = 1;
    if (library_ != nullptr && !file.bytes.empty()) {
      // Read from the program's file where it can be, else in place.
      stream = BuiltInFaceStream::Open(file.bytes);
      if (stream != nullptr) {
        FT_Open_Args args{};
        args.flags = FT_OPEN_STREAM;
        args.stream = stream->get();
        error = FT_Open_Face(library_, &args, file.index, &face);
      } else {
        error = FT_New_Memory_Face(library_, file.bytes.data(), FT_Long(file.bytes.size()),
                                   file.index, &face);
      }
    } else if (library_ != nullptr && !file.path.empty()) {
      error = FT_New_Face(library_, file.path.c_str(), file.index, &face);
    }
    if (error == 0) open = std::make_unique<OpenFace>(face, std::move(stream));
    open_.emplace(key, std::move(open));
    return face;
  }

  FontFile FileFor(const std::string& name, bool bold) {
    auto key = std::make_pair(name, bold);
    auto it = files_.find(key);
    if (it != files_.end()) return it->second;
    FontFile built_in;
    built_in.bytes = bold ? BuiltInBoldFace() : BuiltInRegularFace();
    FontFile file;
    if (built_in.Found() && BuiltInFamily(name)) {
      file = built_in;
    } else {
      file = Match(name, bold, /*exact=*/true);
    }
    for (const char* family : kFallbackFamilies) {
      if (file.Found()) break;
      file = built_in.Found() ? built_in : Match(family, bold, /*exact=*/true);
    }
    if (!file.Found()) file = Match(kGenericFamily, bold, /*exact=*/false);
    files_.emplace(key, file);
    return file;
  }

  // The design's family and its stand-ins, which the built-in faces draw,
  // in any case of their letters as fontconfig compares names. A name of
  // plain ASCII is compared here, which gives fontconfig's answer without
  // loading it; another goes to fontconfig, whose folding may make one of
  // its characters a Latin letter, and without it matches none.
  static bool BuiltInFamily(const std::string& name) {
    if (name == FontStyle().name) return true;
    const std::string_view text(name.c_str());  // as far as fontconfig reads
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
    const FontconfigLibrary* fc = ascii ? nullptr : Fontconfig();
    for (const char* family : kFallbackFamilies) {
      if (ascii ? platform::EqualIgnoringAsciiCase(text, family)
                : fc != nullptr &&
                      fc->FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(text.data()),
                                             reinterpret_cast<const FcChar8*>(family)) == 0) {
        return true;
      }
    }
    return false;
  }

  // The first face of fontconfig's sort for `family` that has `code_point`,
  // opened at `size`; null when no installed face has it.
  FT_Face FallbackFace(const std::string& family, bool bold, char32_t code_point, FT_F26Dot6 size) {
    auto [file, fresh] = fallback_files_.try_emplace(std::make_tuple(family, bold, code_point));
    if (fresh) file->second = FallbackFile(family, bold, code_point);
    const FontFile& chosen = file->second;
    if (!chosen.Found()) return nullptr;
    FT_Face face = FaceOf(chosen);
    if (face == nullptr) return nullptr;
    // The face's size for this pixel size, made once (the face frees it).
    auto [sized, made] =
        fallback_sizes_.try_emplace(std::make_tuple(chosen.path, chosen.index, size), nullptr);
    if (made && FT_New_Size(face, &sized->second) == 0) {
      FT_Activate_Size(sized->second);
      FT_Set_Char_Size(face, 0, size, 72, 72);
    }
    if (sized->second == nullptr) return nullptr;
    FT_Activate_Size(sized->second);
    return face;
  }

  FontFile FallbackFile(const std::string& family, bool bold, char32_t code_point) {
    FontFile file;
    FcFontSet* sorted = Sorted(family, bold);
    for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i) {
      FcPattern* font = sorted->fonts[i];
      FcCharSet* charset = nullptr;
      FcBool scalable = FcFalse;
      FcBool color = FcFalse;  // colour glyphs (emoji) are not grey coverage
      FcChar8* path = nullptr;
      fc_->FcPatternGetBool(font, FC_COLOR, 0, &color);
      if (fc_->FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
          !fc_->FcCharSetHasChar(charset, code_point) ||
          fc_->FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable ||
          color || fc_->FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch) {
        continue;
      }
      file.path = reinterpret_cast<const char*>(path);
      fc_->FcPatternGetInteger(font, FC_INDEX, 0, &file.index);
      break;
    }
    return file;
  }

  // fontconfig's sort of the installed faces for `family`, made once.
  FcFontSet* Sorted(const std::string& family, bool bold) {
    auto [it, inserted] = sorted_.try_emplace(std::make_pair(family, bold), nullptr);
    if (!inserted || Config() == nullptr) return it->second;
    FcPattern* pattern = Pattern(family, bold);
    FcResult result = FcResultNoMatch;
    it->second = fc_->FcFontSort(config_, pattern, /*trim=*/FcTrue, nullptr, &result);
    fc_->FcPatternDestroy(pattern);
    return it->second;
  }

  // What is asked of fontconfig for `family`, with its substitutions; the
  // configuration is loaded.
  FcPattern* Pattern(const std::string& family, bool bold) {
    FcPattern* pattern = fc_->FcPatternCreate();
    fc_->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    fc_->FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc_->FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    fc_->FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    fc_->FcConfigSubstitute(config_, pattern, FcMatchPattern);
    fc_->FcDefaultSubstitute(pattern);
    return pattern;
  }

  // The best scalable face for `family`; with `exact`, only one of that family.
  FontFile Match(const std::string& family, bool bold, bool exact) {
    FontFile file;
    if (Config() == nullptr) return file;
    FcPattern* pattern = Pattern(family, bold);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc_->FcFontMatch(config_, pattern, &result);
    fc_->FcPatternDestroy(pattern);
    if (match == nullptr) return file;
    // A face may carry several family names ("DejaVu Sans", "DejaVu Sans Condensed").
    bool same_family = false;
    FcChar8* name = nullptr;
    for (int i = 0;
         !same_family && fc_->FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch;
         ++i) {
      same_family =
          fc_->FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
    }
    FcChar8* path = nullptr;
    int index = 0;
    if ((same_family || !exact) &&
        fc_->FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      fc_->FcPatternGetInteger(match, FC_INDEX, 0, &index);
      file.path = reinterpret_cast<const char*>(path);
      file.index = index;
    }
    fc_->FcPatternDestroy(match);
    return file;
  }

  std::future<void> loading_;
  FT_Library library_ = nullptr;
  const FontconfigLibrary* fc_ = nullptr;
  FcConfig* config_ = nullptr;
  bool config_failed_ = false;
  std::map<std::pair<std::string, bool>, FontFile> files_;
  // By FontFile::Key(); a null entry remembers a file that could not be opened.
  std::map<std::tuple<std::string, const uint8_t*, int>, std::unique_ptr<OpenFace>> open_;
  // A null entry remembers a face that could not be made.
  std::map<std::tuple<std::string, int, bool>, std::unique_ptr<SizedFace>> faces_;
  // For the characters faces lack: the sorts, the file chosen for each
  // character (none remembered too), and the sizes of their faces.
  std::map<std::pair<std::string, bool>, FcFontSet*> sorted_;
  std::map<std::tuple<std::string, bool, char32_t>, FontFile> fallback_files_;
  std::map<std::tuple<std::string, int, FT_F26Dot6>, FT_Size> fallback_sizes_;
};

}  // namespace

std::unique_ptr<FontEngine> FontEngine::Create() { return std::make_unique<FreeTypeFontEngine>(); }

}  // namespace toolkit
