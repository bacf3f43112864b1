// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
// Runs a WASI program under Node: `node wasi-run.mjs PROGRAM.wasm [ARGUMENT...]`. It gets the
// process's standard streams and arguments, no environment and no files, and its exit status
// becomes Node's.
//
// Only the `process` global is used, never an import from node:process: importing it builds
// process.stdin, stdout and stderr, and with them Node switches descriptors 0-2 to non-blocking
// mode, which every other holder of a pipe or socket shares. The program writes to the
// descriptors itself, through the WASI module.
import { readFile } from 'node:fs/promises';
import { WASI } from 'node:wasi';

const [program, ...args] = process.argv.slice(2);
const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: {}, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exit(wasi.start(instance));
