// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
// Lists what a WebAssembly module imports, one "module name" a line.
import { readFileSync } from 'node:fs';
import { argv } from 'node:process';

const module = new WebAssembly.Module(readFileSync(argv[2]));
for (const { module: from, name } of WebAssembly.Module.imports(module)) {
  console.log(`${from} ${name}`);
}
