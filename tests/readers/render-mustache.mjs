// Renders templates with mustache.js as free-tex-packer-core sets it up (its formatters, such as
// `{{frame.y | mirror : frame.h : config.imageHeight}}`, installed by loading its exporters), and
// prints the texts as a JSON list, for comparison with our renderer.
//
//   node render-mustache.mjs CASES.json     CASES: [{"template": "...", "data": {...}}, ...]
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
require("free-tex-packer-core/exporters/index.js");
const mustache = require("mustache");

const cases = JSON.parse(readFileSync(process.argv[2], "utf8"));
console.log(JSON.stringify(cases.map(({ template, data }) => mustache.render(template, data))));
