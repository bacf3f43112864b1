// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
// Runs support/wasi-run.mjs, under the node that runs this, on one module made here byte by byte,
// and checks that it writes nothing to standard output, exactly the given line to standard error
// and exits with the given status.
//
//   node wasi_run_case.mjs LAUNCHER WORK_DIR MODULE STATUS STDERR
//
// MODULE is what program.wasm in WORK_DIR is: no_argument (none is given), missing, folder,
// text, truncated (a module's header, then a section cut short), or a module that is complete
// but for what its name says: no_start, no_memory, library (it also exports _initialize),
// foreign_import (it imports env.f), inherited_import (wasi_snapshot_preview1.constructor, which
// the WASI object inherits), minimal, a program that does nothing, and trap, one that traps as
// abort() does; or device, the program /dev/zero. STDERR is the line without its end, "-" for
// nothing.
import { spawnSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [launcher, workDir, kind, status, stderr] = process.argv.slice(2);

// Every length here is below 128, so each is one byte of LEB128.
const name = (text) => [text.length, ...Buffer.from(text)];
const section = (id, ...entries) => {
  const body = [entries.length, ...entries.flat()];
  return [id, body.length, ...body];
};
const header = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00];
// Type 0: () -> ().
const types = section(1, [0x60, 0x00, 0x00]);
const wasi = (call, type) => [...name('wasi_snapshot_preview1'), ...name(call), 0x00, type];
const exportStart = (index) => [...name('_start'), 0x00, index];
const exportMemory = [...name('memory'), 0x02, 0x00];
const exportInitialize = [...name('_initialize'), 0x00, 0x00];
// A module of the given function imports, numbered first, and functions of type () -> (), each
// given as its instructions without the end. Its first function of its own is exported as _start
// unless exports says otherwise.
const module = ({ imports = [], code = [[]], exports }) => {
  const first = imports.length;
  const body = (instructions) => [instructions.length + 2, 0x00, ...instructions, 0x0b];
  return [...header, ...types,
    ...(imports.length ? section(2, ...imports) : []),
    ...section(3, ...code.map(() => [0x00])),
    ...section(5, [0x00, 0x01]),
    ...section(7, ...(exports ?? [exportStart(first), exportMemory])),
    ...section(10, ...code.map(body))];
};
const [unreachable, call] = [0x00, 0x10];
const modules = {
  text: Buffer.from('caf\xe9\n', 'latin1'),
  truncated: [...header, 0x01, 0x05, 0x01],
  no_start: module({ exports: [exportMemory] }),
  no_memory: module({ exports: [exportStart(0)] }),
  library: module({ exports: [exportStart(0), exportMemory, exportInitialize] }),
  // The imported function is function 0, exported as _start.
  foreign_import: module({ imports: [[...name('env'), ...name('f'), 0x00, 0x00]], code: [],
    exports: [exportStart(0), exportMemory] }),
  inherited_import: module({ imports: [wasi('constructor', 0)], code: [[call, 0]] }),
  minimal: module({}),
  // One instruction, unreachable: the trap a C program's abort() ends in.
  trap: module({ code: [[unreachable]] }),
};

rmSync(workDir, { recursive: true, force: true });
mkdirSync(workDir, { recursive: true });
// device: the program is /dev/zero, which has no end.
const file = kind === 'device' ? '/dev/zero' : 'program.wasm';
if (kind === 'folder') {
  mkdirSync(join(workDir, file));
} else if (kind in modules) {
  writeFileSync(join(workDir, file), new Uint8Array(modules[kind]));
} else if (!['no_argument', 'missing', 'device'].includes(kind)) {
  throw new Error(`unknown MODULE '${kind}'`);
}

const argv = ['--no-warnings', launcher, ...(kind === 'no_argument' ? [] : [file])];
const run = spawnSync(process.execPath, argv,
  { cwd: workDir, stdio: ['ignore', 'pipe', 'pipe'], timeout: 60000 });
const expected = stderr === '-' ? '' : `${stderr}\n`;
const problems = [];
if (run.error) problems.push(`cannot run node: ${run.error.message}`);
if (run.stdout.length) problems.push(`standard output: ${JSON.stringify(run.stdout.toString())}`);
if (run.stderr.toString() !== expected) {
  const [found, wanted] = [run.stderr.toString(), expected].map((text) => JSON.stringify(text));
  problems.push(`standard error: ${found}, not ${wanted}`);
}
if (String(run.status) !== status) {
  problems.push(`status ${run.status ?? run.signal}, not ${status}`);
}
for (const problem of problems) console.error(problem);
process.exitCode = problems.length ? 1 : 0;
