// Packs PNG files with free-tex-packer-core, trimmed and turned where that packs tighter, in one
// of its exporters, and writes its files to a folder.
//
//   node free-tex-pack.mjs EXPORTER OUT_DIR [notrim] [norotate] FILE...
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { basename, join } from "node:path";

const require = createRequire(import.meta.url);
const { packAsync } = require("free-tex-packer-core");

const [exporter, out, ...rest] = process.argv.slice(2);
const flags = new Set(rest.filter((a) => a === "notrim" || a === "norotate"));
const files = rest.filter((a) => !flags.has(a));
const images = files.map((path) => ({ path: basename(path), contents: readFileSync(path) }));
const files_ = await packAsync(images, {
  textureName: "pack",
  width: 64,
  height: 64,
  allowTrim: !flags.has("notrim"),
  allowRotation: !flags.has("norotate"),
  detectIdentical: true,
  removeFileExtension: true,
  exporter,
});
mkdirSync(out, { recursive: true });
for (const file of files_) writeFileSync(join(out, file.name), file.buffer);
console.log(JSON.stringify(files_.map((f) => f.name)));
