#include "cli/pack_options.h"

#include <CLI/CLI.hpp>

#include "cli/repeatable_option.h"

namespace vorlim::cli {

void declarePackOptions(CLI::App& app, GivenPackOptions& into) {
    addRepeatable(app, "--algorithm", into.algorithm);
    addRepeatable(app, "--padding", into.padding);
    addRepeatable(app, "--border", into.border);
    addRepeatable(app, "--extrude", into.extrude);
    addRepeatable(app, "--size", into.size);
    addRepeatable(app, "--max-size", into.maxSize);
    addRepeatable(app, "--scale", into.scale);
    app.add_flag("--trim", into.trim);
    app.add_flag("--alias", into.alias);
    app.add_flag("--rotate", into.rotate);
    app.add_flag("--pot", into.pot);
    app.add_flag("--square", into.square);
    app.add_flag("--premultiply", into.premultiply);
    app.add_flag("--multipack", into.multipack);
    addRepeatable(app, "--texture", into.texture);
    addRepeatable(app, "--texture-container", into.textureContainer);
    addRepeatable(app, "--texture-quality", into.textureQuality);
    addRepeatable(app, "--texture-align", into.textureAlign);
    app.add_flag("--texture-srgb", into.textureSrgb);
}

std::string packOptionsHelp() {
    return "  --algorithm NAME     pack only: rows (the Layout button's, the default) or\n"
           "                       maxrects (several heuristics tried, the tightest kept)\n"
           "  --padding N          pack only: at least N transparent pixels between sprites\n"
           "  --border N           pack only: at least N transparent pixels at the edges\n"
           "  --extrude N          pack only: repeat each sprite's edge pixels N times\n"
           "  --trim               pack only: cut transparent rows and columns at the edges\n"
           "  --alias              pack only: identical images share one region\n"
           "  --rotate             with maxrects: a sprite may turn 90 degrees clockwise\n"
           "                       (counter-clockwise with --format libgdx, which turns\n"
           "                       sprites the other way)\n"
           "  --size auto          pack only: the smallest sheet that holds every sprite\n"
           "  --max-size N         with --size auto: the longest side (4096, at most 8192)\n"
           "  --pot                with --size auto: both sides powers of two\n"
           "  --square             with --size auto: a square sheet\n"
           "  --scale F            pack only: resample every image by F (0 < F <= 4) first\n"
           "  --premultiply        pack only: colour multiplied by alpha in the sheet\n"
           "  --multipack          pack only: what does not fit goes on OUTPUT-1.png, -2 ...\n"
           "  --texture FORMAT     pack only: also each sheet as a GPU page OUTPUT.FORMAT.ktx2:\n"
           "                       astc-4x4, astc-6x6, astc-8x8, bc1, bc3, bc7 or etc2\n"
           "                       (repeatable); sprites then lie on the block grid\n"
           "  --texture-container C  with --texture: ktx2 (the default), ktx or dds\n"
           "  --texture-quality Q  with --texture: fast, medium (the default) or thorough\n"
           "  --texture-srgb       with --texture: the pages are marked sRGB\n"
           "  --texture-align none with --texture: sprites packed as without it\n";
}

}  // namespace vorlim::cli
