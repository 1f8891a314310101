// Has the engines draw our atlases in a real browser and compares what they drew with the
// source images. Chromium runs headless (WebGL through SwiftShader where there is no GPU);
// pages come from a loopback server that this script starts and stops, serving only the
// engines' bundles, the page and the job's folder.
//
//   node draw-atlas.mjs CHROMIUM JOB.json
//
// The job names the folder and the runs: each loads an atlas with one engine and renderer and
// draws every frame, exactly at 1:1 with nearest filtering ("exact") or at other scales with
// linear filtering ("bleed"), or its 9-slice sprites stretched ("slices") or its animations
// stepped frame by frame ("animations"), or has the browser itself decode PNG files to exact
// RGBA ("decode"), or drawn at 1:1 from the compressed pages that the data files name
// ("compressed", the run's "page" is the format's name); a "css" run shows the style sheet's
// preview page, at the run's device scale factor. Prints, as JSON, what each run found.
import { createServer } from "node:http";
import { readFileSync, realpathSync } from "node:fs";
import { extname, join, sep } from "node:path";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

const here = fileURLToPath(new URL(".", import.meta.url));
const [chromiumPath, jobFile] = process.argv.slice(2);
if (!chromiumPath || !jobFile) {
  console.error("usage: node draw-atlas.mjs CHROMIUM JOB.json");
  process.exit(2);
}
const job = JSON.parse(readFileSync(jobFile, "utf8"));
const folder = realpathSync(job.folder);

const fixed = {
  "/page.html": join(here, "browser/page.html"),
  "/draw.mjs": join(here, "browser/draw.mjs"),
  "/engine/phaser3.js": join(here, "node_modules/phaser/dist/phaser.min.js"),
  "/engine/phaser4.js": join(here, "node_modules/phaser4/dist/phaser.min.js"),
  "/engine/pixi.js": join(here, "node_modules/pixi.js/dist/pixi.min.js"),
  // PixiJS's KTX2 loader reads the file with libktx, in a worker.
  "/engine/libktx.js": join(here, "node_modules/pixi.js/transcoders/ktx/libktx.js"),
  "/engine/libktx.wasm": join(here, "node_modules/pixi.js/transcoders/ktx/libktx.wasm"),
};
const types = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css", ".json": "application/json", ".png": "image/png", ".wasm": "application/wasm" };

function served(url) {
  const path = decodeURIComponent(new URL(url, "http://localhost").pathname);
  if (fixed[path]) return fixed[path];
  if (!path.startsWith("/atlas/")) return null;
  try {
    // Only files inside the job's folder, whatever the path says.
    const file = realpathSync(join(folder, path.slice("/atlas/".length)));
    return file.startsWith(folder + sep) ? file : null;
  } catch {
    return null;
  }
}

const server = createServer((request, response) => {
  const file = served(request.url);
  if (!file) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream", "Cache-Control": "no-store" });
  response.end(readFileSync(file));
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--force-color-profile=srgb"],
});
const results = [];
try {
  for (const run of job.runs) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: run.deviceScaleFactor ?? 1 });
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    try {
      if (run.engine === "css") {
        await page.goto(`${origin}/atlas/${run.page}`, { waitUntil: "networkidle" });
        await page.addScriptTag({ url: `${origin}/draw.mjs`, type: "module" });
        await page.waitForFunction(() => window.drawAtlas !== undefined);
        const boxes = await page.evaluate((frames) => window.cssBoxes(frames), run.frames);
        const shot = await page.screenshot({ fullPage: true, omitBackground: true });
        results.push(await page.evaluate(([r, b, png]) => window.compareCss(r, b, png), [run, boxes, shot.toString("base64")]));
      } else {
        await page.goto(`${origin}/page.html`);
        await page.waitForFunction(() => window.drawAtlas !== undefined);
        const draw = { slices: "drawSlices", animations: "drawAnimations", decode: "decodeExactly" }[run.check] ?? "drawAtlas";
        results.push(await page.evaluate(([r, name]) => window[name](r), [run, draw]));
      }
    } catch (error) {
      results.push({ label: run.label, error: String(error.message ?? error), pageErrors: errors });
    }
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
process.stdout.write(JSON.stringify(results) + "\n");
