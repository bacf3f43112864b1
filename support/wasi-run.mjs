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
import { writeSync } from 'node:fs';
import { readFile, stat } from 'node:fs/promises';
import { WASI } from 'node:wasi';

// One line on descriptor 2, written directly for the same reason, then the status.
// A control character in a name (a line feed) is shown as \xNN, so that it stays one line.
function fail(message, status) {
  const shown = message.replace(/[\x00-\x1f\x7f]/g,
    (char) => `\\x${char.charCodeAt(0).toString(16).padStart(2, '0')}`);
  writeSync(2, `wasi-run.mjs: ${shown}\n`);
  process.exit(status);
}

const [program, ...args] = process.argv.slice(2);
if (program === undefined) {
  fail('usage: node wasi-run.mjs PROGRAM.wasm [ARGUMENT...]', 2);
}
// V8 compiles no module larger than 1 GiB; a device or a pipe may have no end at all.
const largest = 1 << 30;
let bytes;
try {
  const found = await stat(program);
  if (!found.isFile() && !found.isDirectory()) {
    fail(`cannot run ${program}: it is not a file`, 1);
  } else if (found.size > largest) {
    fail(`cannot run ${program}: it is larger than a WebAssembly module can be (1 GiB)`, 1);
  }
  bytes = await readFile(program);
} catch (error) {
  fail(`cannot read ${program}: ${error.code ?? error.message}`, 1);
}
const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: {} });
let module;
try {
  module = await WebAssembly.compile(bytes);
} catch (error) {
  if (!(error instanceof WebAssembly.CompileError)) throw error;
  fail(`cannot run ${program}: not a WebAssembly module`, 1);
}
// wasiImport, not getImportObject(), which Debian 12's Node 18 lacks.
const imports = { wasi_snapshot_preview1: wasi.wasiImport };
// What WASI needs of a program, checked before instantiation and start would throw: Node's own
// errors come as stack traces, and its wording changes between versions.
for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
  // Own properties only: an inherited one such as wasi_snapshot_preview1.constructor, the WASI
  // binding's class, makes Node fail an assertion when the module calls it.
  const provided = Object.hasOwn(imports, from) && Object.hasOwn(imports[from], name);
  if (kind !== 'function' || !provided || typeof imports[from][name] !== 'function') {
    fail(`cannot run ${program}: it imports ${from}.${name}, which WASI does not provide`, 1);
  }
}
const exported = new Map(WebAssembly.Module.exports(module).map(({ name, kind }) => [name, kind]));
if (exported.get('_start') !== 'function') {
  fail(`cannot run ${program}: it exports no _start function`, 1);
}
if (exported.get('memory') !== 'memory') {
  fail(`cannot run ${program}: it exports no memory`, 1);
}
if (exported.has('_initialize')) {
  fail(`cannot run ${program}: it exports _initialize, as a library does, not a program`, 1);
}
// Instantiation runs the module's start section, if it has one, and wasi.start then _start.
// Whatever ends either is one line and the status a native program would get, never Node's stack
// trace and its status 1: a trap (abort(), an out-of-bounds access), a stack overflow or an
// uncaught exception ends it as SIGABRT does, 134. proc_exit ends it at once with the low 8 bits
// of its code, as exit() does: Node's own proc_exit throws, which the module could catch and go on
// after, and before _start it leaves its code where only wasi.start finds it.
let started = false;
imports.wasi_snapshot_preview1.proc_exit = (code) => {
  // A module that declares proc_exit with an i64 or no parameter passes a BigInt or nothing.
  const status = typeof code === 'bigint' ? Number(code & 0xffn) : Number(code) & 0xff;
  if (!started) {
    fail(`${program} called proc_exit(${code}) in its start section, before _start`, status);
  }
  process.exit(status);
};
// What ended the module, a line and a status.
function ending(error) {
  if (error instanceof WebAssembly.RuntimeError) {
    // Traps in instantiation, such as a data segment out of bounds, name the call first.
    const reason = error.message.replace(/^WebAssembly\.\w+\(\): /, '');
    return [`${program} ended by a WebAssembly trap: ${reason}`, 134];
  } else if (error instanceof RangeError && /call stack/i.test(error.message)) {
    return [`${program} ended by a stack overflow`, 134];
  } else if (error instanceof WebAssembly.Exception) {
    return [`${program} ended by an uncaught WebAssembly exception`, 134];
  } else if (!started && error?.code === 'ERR_WASI_NOT_STARTED') {
    return [`cannot run ${program}: it calls WASI from its start section, before _start`, 1];
  } else if (!started && error instanceof RangeError) {
    return [`cannot run ${program}: its memory cannot be allocated`, 1];
  }
  // What else ends a module is JavaScript's, such as a TypeError where a module declares a WASI
  // function with another result and Node's cannot be converted to it.
  const what = error instanceof Error ? `${error.name}: ${error.message}` : `exception: ${error}`;
  return [`${program} ended by a JavaScript ${what}`, 134];
}
let status;
try {
  const instance = await WebAssembly.instantiate(module, imports);
  started = true;
  status = wasi.start(instance);
} catch (error) {
  fail(...ending(error));
}
process.exit(status);
