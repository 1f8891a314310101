// Decodes every file of the image corpora and checks it against ImageMagick's decode recorded in
// MANIFEST.tsv, or against a better oracle where ImageMagick is known to be the wrong answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "corpus_manifest.h"
#include "image/codecs/image_codecs.h"
#include "image_compare.h"
#include "io/file_read.h"

namespace vorlim {
namespace {

using testing::CorpusRow;

std::vector<std::uint8_t> readCorpusFile(const std::string& relative) {
    auto bytes = readWholeFile(testing::corporaDir() + "/" + relative);
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Broken files whose only fault lies in a field a decoder does not need: every pixel is
// present and well formed, so they decode.
const std::map<std::string, std::string> kDecodableBroken = {
    {"bmp/bmpsuite-2.8/b/badbitssize.bmp", "the image size field is ignored for uncompressed rows"},
    {"bmp/bmpsuite-2.8/b/baddens1.bmp", "pixel density is not used"},
    {"bmp/bmpsuite-2.8/b/baddens2.bmp", "pixel density is not used"},
    {"bmp/bmpsuite-2.8/b/badfilesize.bmp", "the file size field is ignored"},
    {"bmp/bmpsuite-2.8/b/rgb16-880.bmp",
     "an empty blue mask gives blue 0; bmpsuite ships its rendering"},
    {"ico/image-rs/bad/Bad_smile-incorrect-image-length.ico",
     "the entry byte count is ignored, as it must be for the valid pillow/mask_*.cur"},
    {"tiff/libtiff/test_ifd_loop_subifd.tif",
     "only the first directory is read, the loop is never followed"},
    {"tiff/libtiff/test_ifd_loop_to_first.tif",
     "only the first directory is read, the loop is never followed"},
    {"tiff/libtiff/test_ifd_loop_to_self.tif",
     "only the first directory is read, the loop is never followed"},
};

// Valid files that are checked against something other than ImageMagick's hash.
enum class Oracle {
    Hash,          // ImageMagick's RGBA8 hash, or on a mismatch the fallback for the format
    LargestEntry,  // icons: ImageMagick decodes entry [0], we the largest
    AttributeBit,  // TGA: colour as the reference, alpha from the one attribute bit
    Sibling,       // the same picture stored at 8 bits, within 1
    SizeOnly,      // no independent pixel oracle; the reason is given
};

struct Override {
    Oracle oracle;
    std::string detail;  // reference or sibling file, or the reason
    int width = -1, height = -1;
};

const std::map<std::string, Override> kOverrides = {
    {"ico/pillow/python.ico", {Oracle::LargestEntry, "", 48, 48}},
    {"ico/image-rs/multiple_entries_with_different_bit_depth.ico",
     {Oracle::LargestEntry, "ico/image-rs/ref/multiple_entries_with_different_bit_depth.ico.png",
      48, 48}},
    // ImageMagick reads the alpha bit wrongly, image-rs drops it; the header declares it.
    {"tga/image-rs/b5-attrib.tga", {Oracle::AttributeBit, "tga/image-rs/ref/b5-attrib.tga.png"}},
    {"tiff/libtiff/rgb-3c-16b.tiff", {Oracle::Sibling, "tiff/libtiff/rgb-3c-8b.tiff"}},
    {"tiff/libtiff/minisblack-1c-16b.tiff",
     {Oracle::Sibling, "tiff/libtiff/minisblack-1c-8b.tiff"}},
    {"tiff/pillow/tiff_16bit_RGBa.tiff",
     {Oracle::Sibling, "tiff/pillow/tiff_tiled_planar_16bit_RGBa.tiff"}},
    // libtiff narrows 16-bit samples and colour maps by truncation, ImageMagick by rounding,
    // and un-premultiplying rounds differently again: differences of 1 with no other oracle.
    {"tiff/pillow/tiff_16bit_RGB.tiff", {Oracle::SizeOnly, "16-bit samples narrowed by libtiff"}},
    {"tiff/pillow/16bit.MM.deflate.tif", {Oracle::SizeOnly, "16-bit samples narrowed by libtiff"}},
    {"tiff/pillow/12bit.cropped.tif", {Oracle::SizeOnly, "12-bit samples, rounding differs by 1"}},
    {"tiff/pillow/tiff_tiled_planar_16bit_RGBa.tiff",
     {Oracle::SizeOnly, "16-bit associated alpha; pixels checked through its strip sibling"}},
    {"tiff/libtiff/palette-1c-4b.tiff",
     {Oracle::SizeOnly, "16-bit colour map narrowed by libtiff"}},
    {"tiff/libtiff/palette-1c-8b.tiff",
     {Oracle::SizeOnly, "16-bit colour map narrowed by libtiff"}},
    {"tiff/libtiff/32bpp-None.tiff",
     {Oracle::SizeOnly, "associated alpha, un-premultiplied (own test)"}},
    {"tiff/libtiff/minisblack-2c-8b-alpha.tiff",
     {Oracle::SizeOnly, "associated alpha, un-premultiplied (own test)"}},
    {"tiff/pillow/pil136.tiff",
     {Oracle::SizeOnly, "associated alpha, un-premultiplied (own test)"}},
    {"tiff/pillow/tiff_strip_cmyk_jpeg.tif", {Oracle::SizeOnly, "lossy JPEG-in-TIFF with CMYK"}},
};

// "ref <file>:" in the notes names a reference rendering beside the file.
std::string referenceFromNotes(const CorpusRow& row) {
    const std::size_t at = row.notes.find("ref ");
    if (at == std::string::npos) return {};
    const std::size_t end = row.notes.find(':', at);
    const std::string name = row.notes.substr(at + 4, end - at - 4);
    const std::size_t slash = row.path.rfind('/');
    return row.path.substr(0, slash + 1) + name;
}

std::optional<Image> decodeCorpusFile(const std::string& relative) {
    return decodeImage(readCorpusFile(relative));
}

void expectCloseTo(const Image& image, const std::string& otherPath, int tolerance) {
    std::optional<Image> other = decodeCorpusFile(otherPath);
    ASSERT_TRUE(other) << otherPath;
    ASSERT_EQ(image.width, other->width) << otherPath;
    ASSERT_EQ(image.height, other->height) << otherPath;
    EXPECT_LE(testing::comparePixels(image, *other).maxChannel, tolerance) << otherPath;
}

// stb_image fills the screen outside the first frame with the background colour; viewers show
// it transparent, and so do we. Inside the frame both must agree.
void checkGifAgainstStb(const CorpusRow& row, const Image& image,
                        std::span<const std::uint8_t> bytes) {
    std::optional<Image> stb = testing::decodeWithStb(bytes);
    ASSERT_TRUE(stb);
    ASSERT_EQ(image.width, stb->width);
    ASSERT_EQ(image.height, stb->height);
    int left = 0, top = 0;
    const std::size_t at = row.notes.find("frame at ");
    if (at != std::string::npos)
        std::sscanf(row.notes.c_str() + at, "frame at +%d+%d", &left, &top);
    int mismatches = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba8 ours = image.pixel(x, y);
            const bool inFrame =
                x >= left && x < left + row.width && y >= top && y < top + row.height;
            if (!inFrame) {
                mismatches += ours.a != 0;
                continue;
            }
            const Rgba8 theirs = stb->pixel(x, y);
            if (ours.a == 0 && theirs.a == 0) continue;
            mismatches += !(ours == theirs);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Where ImageMagick's hash is not the answer (gAMA 1.0 or 2.5 PNGs, which it converts to
// sRGB; 16-bit sources; GIF frames it cuts from their screen; colour it keeps under
// transparency), a second independent decoder or the corpus's own reference decides.
void checkAgainstFallback(const CorpusRow& row, const Image& image,
                          std::span<const std::uint8_t> bytes) {
    const std::string reference = referenceFromNotes(row);
    if (!reference.empty() && !contains(row.notes, "size differs") && row.format != "jpeg") {
        expectCloseTo(image, reference, 0);
        return;
    }
    if (row.format == "gif") return checkGifAgainstStb(row, image, bytes);
    if (row.format == "png") {
        std::optional<Image> stb = testing::decodeWithStb(bytes);
        ASSERT_TRUE(stb);
        ASSERT_EQ(image.width, stb->width);
        ASSERT_EQ(image.height, stb->height);
        // stb takes the high byte of 16-bit samples where we round.
        const int tolerance = contains(row.notes, "16-bit source") ? 1 : 0;
        EXPECT_LE(testing::comparePixels(image, *stb).maxChannel, tolerance);
        return;
    }
    ADD_FAILURE() << "pixels differ from ImageMagick and there is no other oracle";
}

// JPEG decoders differ in IDCT and upsampling. The manifest's hash is libjpeg-turbo's own
// default decode and so should match; against another decoder's rendering the mean channel
// difference must stay within 1 and no channel may differ by more than 8.
void checkJpeg(const CorpusRow& row, const Image& image) {
    const std::string reference = referenceFromNotes(row);
    if (!reference.empty() && !contains(row.notes, "size differs")) {
        std::optional<Image> other = decodeCorpusFile(reference);
        ASSERT_TRUE(other);
        ASSERT_EQ(image.width, other->width);
        ASSERT_EQ(image.height, other->height);
        const testing::PixelDifference d = testing::comparePixels(image, *other);
        EXPECT_LE(d.meanChannel, 1.0);
        EXPECT_LE(d.maxChannel, 8);
    }
    EXPECT_EQ(testing::sha256OfPixels(image), row.sha256);
}

void checkValid(const CorpusRow& row, std::span<const std::uint8_t> bytes) {
    std::optional<Image> image = decodeImage(bytes);
    ASSERT_TRUE(image) << "a valid file must decode";
    const auto override = kOverrides.find(row.path);
    const Override* o = override == kOverrides.end() ? nullptr : &override->second;
    int width = row.width, height = row.height;
    // GIFs are composed on their logical screen, which ImageMagick's frame size leaves out.
    const std::size_t canvas = row.notes.find("canvas ");
    if (row.format == "gif" && canvas != std::string::npos)
        std::sscanf(row.notes.c_str() + canvas, "canvas %dx%d", &width, &height);
    if (o && o->width > 0) width = o->width, height = o->height;
    ASSERT_EQ(image->width, width);
    ASSERT_EQ(image->height, height);

    if (row.format == "jpeg") return checkJpeg(row, *image);
    switch (o ? o->oracle : Oracle::Hash) {
        case Oracle::Hash:
            if (testing::sha256OfPixels(*image) != row.sha256)
                checkAgainstFallback(row, *image, bytes);
            return;
        case Oracle::LargestEntry:
            if (!o->detail.empty()) expectCloseTo(*image, o->detail, 0);
            return;
        case Oracle::Sibling:
            expectCloseTo(*image, o->detail, 1);
            return;
        case Oracle::AttributeBit: {
            std::optional<Image> reference = decodeCorpusFile(o->detail);
            ASSERT_TRUE(reference);
            int transparent = 0;
            for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
                for (std::size_t k = i; k < i + 3; ++k)
                    EXPECT_EQ(image->pixels[k], reference->pixels[k]);
                EXPECT_TRUE(image->pixels[i + 3] == 0 || image->pixels[i + 3] == 255);
                transparent += image->pixels[i + 3] == 0;
            }
            EXPECT_GT(transparent, 0);
            return;
        }
        case Oracle::SizeOnly:
            return;
    }
}

class CorpusFile : public ::testing::TestWithParam<CorpusRow> {};

TEST_P(CorpusFile, DecodesAsClassified) {
    const CorpusRow& row = GetParam();
    const std::vector<std::uint8_t> bytes = readCorpusFile(row.path);
    ASSERT_FALSE(bytes.empty()) << row.path;
    if (row.expected == "valid") return checkValid(row, bytes);

    std::optional<Image> image = decodeImage(bytes);
    if (row.expected == "questionable") {
        // May decode or not; what does decode must be a whole image.
        if (image) {
            EXPECT_EQ(image->pixels.size(), image->rowBytes() * image->height);
        }
        return;
    }
    const auto decodable = kDecodableBroken.find(row.path);
    if (decodable == kDecodableBroken.end()) {
        EXPECT_FALSE(image) << "a broken file must not decode";
        return;
    }
    ASSERT_TRUE(image) << decodable->second;
    if (row.width > 0) {
        EXPECT_EQ(image->width, row.width);
        EXPECT_EQ(image->height, row.height);
    }
}

std::vector<CorpusRow> decoderInputs() {
    std::vector<CorpusRow> rows = testing::loadCorpusManifest();
    // PPM is a reference format of the corpus, not one the program reads.
    std::erase_if(rows, [](const CorpusRow& r) { return r.format == "ppm"; });
    return rows;
}

std::string testName(const ::testing::TestParamInfo<CorpusRow>& info) {
    std::string name = info.param.path;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpora, CorpusFile, ::testing::ValuesIn(decoderInputs()), testName);

TEST(CorpusManifest, IsReadable) {
    EXPECT_GT(decoderInputs().size(), 500u);
}

// Cut at every tenth of its length, a valid file gives none or an image, never a crash.
TEST(TruncatedCorpusFiles, GiveNoneOrAnImage) {
    for (const CorpusRow& row : decoderInputs()) {
        if (row.expected != "valid") continue;
        const std::vector<std::uint8_t> bytes = readCorpusFile(row.path);
        for (int tenth = 0; tenth < 10; ++tenth) {
            const std::size_t length = bytes.size() * static_cast<std::size_t>(tenth) / 10;
            std::optional<Image> image = decodeImage(std::span(bytes).first(length));
            if (image) {
                EXPECT_EQ(image->pixels.size(), image->rowBytes() * image->height) << row.path;
            }
        }
    }
}

// The same picture in two encodings must decode to the same pixels.
TEST(CorpusPairs, DecodeIdentically) {
    const std::pair<const char*, const char*> pairs[] = {
        {"jpeg/libjpeg-turbo/testimgint.jpg", "jpeg/libjpeg-turbo/testimgari.jpg"},
        {"jpeg/jpeg-js/redbox.jpg", "jpeg/jpeg-js/redbox-with-trailing-bytes.jpg"},
        {"jpeg/jpeg-js/skater.jpg", "jpeg/jpeg-js/skater-progressive.jpg"},
        {"bmp/bmpsuite-2.8/g/pal8.bmp", "bmp/bmpsuite-2.8/g/pal8rle.bmp"},
        {"tga/pillow/200x32_rgba_bl_rle.tga", "tga/pillow/200x32_rgba_tl_raw.tga"},
    };
    for (const auto& [first, second] : pairs) {
        std::optional<Image> a = decodeCorpusFile(first), b = decodeCorpusFile(second);
        ASSERT_TRUE(a && b) << first;
        EXPECT_EQ(a->pixels, b->pixels) << first << " vs " << second;
    }
}

}  // namespace
}  // namespace vorlim
