// Has Chromium's WebGL decode compressed texture pages (through SwiftShader where there is no
// GPU) and prints each page's pixels, so that the tests compare a decoder we did not write with
// the source. Each file is a KTX 1 file; its levels are uploaded with compressedTexImage2D, as an
// engine uploads a mipmapped page, and every texel of each is read back exactly with texelFetch.
//
//   node decode-texture.mjs CHROMIUM FILE.ktx...
//
// Prints, as JSON, per file: its width, height and straight RGBA rows top to bottom (base64) and
// the same of every level under "levels", or the error.
import { readFileSync } from "node:fs";

import { chromium } from "playwright-core";

const [chromiumPath, ...files] = process.argv.slice(2);
if (!chromiumPath || files.length === 0) {
  console.error("usage: node decode-texture.mjs CHROMIUM FILE.ktx...");
  process.exit(2);
}

// The header fields of KTX 1 that the upload needs, and each level's blocks.
function readKtx(file) {
  const bytes = readFileSync(file);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const u32 = (at) => view.getUint32(at, true);
  if (u32(12) !== 0x04030201) throw new Error("not a little-endian KTX 1 file");
  const format = u32(28);
  const width = u32(36);
  const height = u32(40);
  const levelCount = Math.max(1, u32(56));
  const levels = [];
  let at = 64 + u32(60);
  for (let i = 0; i < levelCount; ++i) {
    const size = u32(at);
    levels.push(bytes.subarray(at + 4, at + 4 + size).toString("base64"));
    at += 4 + Math.ceil(size / 4) * 4;
  }
  return { format, width, height, levels };
}

// In the page: the texels of each level of one compressed page.
function decodeInPage({ format, width, height, levels }) {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const gl = canvas.getContext("webgl2", { antialias: false, premultipliedAlpha: false });
  if (!gl) return { error: "no WebGL 2" };
  for (const name of ["WEBGL_compressed_texture_s3tc", "WEBGL_compressed_texture_s3tc_srgb", "EXT_texture_compression_bptc", "WEBGL_compressed_texture_etc", "WEBGL_compressed_texture_astc"]) {
    gl.getExtension(name);
  }
  const texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, levels.length > 1 ? gl.NEAREST_MIPMAP_NEAREST : gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  const sideOf = (side, level) => Math.max(1, side >> level);
  for (let level = 0; level < levels.length; ++level) {
    const data = Uint8Array.from(atob(levels[level]), (c) => c.charCodeAt(0));
    gl.compressedTexImage2D(gl.TEXTURE_2D, level, format, sideOf(width, level), sideOf(height, level), 0, data);
    const uploadError = gl.getError();
    if (uploadError !== gl.NO_ERROR) return { error: `compressedTexImage2D of level ${level} failed: GL error ${uploadError}` };
  }

  const shader = (type, source) => {
    const s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
  };
  const program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, "#version 300 es\nvoid main() { vec2 p = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0; gl_Position = vec4(p, 0.0, 1.0); }"));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, "#version 300 es\nprecision highp float; uniform highp sampler2D page; uniform int level; out vec4 colour; void main() { colour = texelFetch(page, ivec2(gl_FragCoord.xy), level); }"));
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.disable(gl.BLEND);
  const decoded = [];
  for (let level = 0; level < levels.length; ++level) {
    const w = sideOf(width, level);
    const h = sideOf(height, level);
    const target = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, target);
    gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA8, w, h);
    const framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.uniform1i(gl.getUniformLocation(program, "level"), level);
    gl.viewport(0, 0, w, h);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    const pixels = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    const drawError = gl.getError();
    if (drawError !== gl.NO_ERROR) return { error: `drawing level ${level} failed: GL error ${drawError}` };
    let text = "";
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    decoded.push({ width: w, height: h, rgba: btoa(text) });
  }
  return { ...decoded[0], levels: decoded };
}

const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
});
const results = [];
try {
  const page = await browser.newPage();
  await page.goto("about:blank");
  for (const file of files) {
    try {
      results.push({ file, ...(await page.evaluate(decodeInPage, readKtx(file))) });
    } catch (error) {
      results.push({ file, error: String(error.message ?? error) });
    }
  }
} finally {
  await browser.close();
}
process.stdout.write(JSON.stringify(results) + "\n");
