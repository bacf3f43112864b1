// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
// Runs a WASI program under Node: `node wasi-run.mjs PROGRAM.wasm [ARGUMENT...]`. It gets the
// process's standard streams and arguments, no environment and no files, and its exit status
// becomes Node's.
import { readFile } from 'node:fs/promises';
import { argv, exit } from 'node:process';
import { WASI } from 'node:wasi';

const [program, ...args] = argv.slice(2);
const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: {}, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
exit(wasi.start(instance));
