// Reads KTX2 files with ktx-parse (the Khronos-format reader of three.js and glTF-Transform)
// and prints, as JSON, per file what it found: the header, the data format descriptor, the
// key/value pairs and each level's length and checksum (FNV-1a of its bytes).
//
//   node read-ktx2.mjs FILE.ktx2...
import { readFileSync } from "node:fs";

import { read } from "ktx-parse";

function fnv1a(bytes) {
  let hash = 0x811c9dc5;
  for (const byte of bytes) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
  return hash;
}

const results = process.argv.slice(2).map((file) => {
  try {
    const container = read(new Uint8Array(readFileSync(file)));
    const dfd = container.dataFormatDescriptor[0];
    const keyValue = {};
    for (const [key, value] of Object.entries(container.keyValue)) {
      keyValue[key] = typeof value === "string" ? value : new TextDecoder().decode(value).replace(/\0$/, "");
    }
    return {
      vkFormat: container.vkFormat,
      typeSize: container.typeSize,
      pixelWidth: container.pixelWidth,
      pixelHeight: container.pixelHeight,
      pixelDepth: container.pixelDepth,
      layerCount: container.layerCount,
      faceCount: container.faceCount,
      supercompressionScheme: container.supercompressionScheme,
      levels: container.levels.map((level) => ({ byteLength: level.levelData.byteLength, fnv1a: fnv1a(level.levelData), uncompressedByteLength: level.uncompressedByteLength })),
      dfd: {
        colorModel: dfd.colorModel,
        colorPrimaries: dfd.colorPrimaries,
        transferFunction: dfd.transferFunction,
        flags: dfd.flags,
        texelBlockDimension: dfd.texelBlockDimension,
        bytesPlane: dfd.bytesPlane,
        samples: dfd.samples.map((s) => ({ bitOffset: s.bitOffset, bitLength: s.bitLength, channelType: s.channelType })),
      },
      keyValue,
    };
  } catch (error) {
    return { error: String(error.message ?? error) };
  }
});
process.stdout.write(JSON.stringify(results) + "\n");
