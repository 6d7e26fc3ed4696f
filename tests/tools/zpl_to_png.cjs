#!/usr/bin/env node
// Renders a ZPL file to PNG with zpl-renderer-js, an independent renderer, so that a test can
// decode the printed symbol with zbarimg.
// Usage: node zpl_to_png.cjs LABEL.zpl OUT.png WIDTH_MM HEIGHT_MM DOTS_PER_MM
"use strict";
const fs = require("node:fs");
const path = require("node:path");

async function main() {
  const [input, output, width, height, dpmm] = process.argv.slice(2);
  if (!input || !output) {
    console.error("usage: zpl_to_png.cjs LABEL.zpl OUT.png WIDTH_MM HEIGHT_MM DOTS_PER_MM");
    process.exit(2);
  }
  const { ready } = require(path.join(__dirname, "node_modules", "zpl-renderer-js"));
  const { api } = await ready;
  const zpl = fs.readFileSync(input, "utf8");
  const png = await api.zplToBase64Async(zpl, Number(width || 101.6), Number(height || 203.2),
                                         Number(dpmm || 8));
  fs.writeFileSync(output, Buffer.from(png, "base64"));
}

main().then(() => process.exit(0), (e) => {
  console.error(String(e && e.stack || e));
  process.exit(1);
});
