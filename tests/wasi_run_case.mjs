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
// abort() does; or device, the program /dev/zero. The modules that end otherwise: stack_overflow
// (_start calls itself), exception (_start throws a WebAssembly exception), exit (_start calls
// proc_exit(3)), exit_wide (proc_exit(300)), exit_i64 (proc_exit declared with an i64, given 3),
// exit_caught (proc_exit(3) in a try whose catch_all traps), data_out_of_bounds (a data segment
// past the end of memory), memory_too_large (4 GiB, run under a 3 GiB address space),
// wrong_result (sched_yield declared with an i64 result, which Node's 0 is not); start_trap,
// start_stack_overflow, start_exception and start_exit do the same in a start section, and
// start_wasi_call calls sched_yield there. STDERR is the line without its end, "-" for nothing.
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
// Types 0 to 4: () -> (), (i32) -> (), (i64) -> (), () -> (i32), () -> (i64).
const types = section(1, [0x60, 0x00, 0x00], [0x60, 0x01, 0x7f, 0x00], [0x60, 0x01, 0x7e, 0x00],
  [0x60, 0x00, 0x01, 0x7f], [0x60, 0x00, 0x01, 0x7e]);
const wasi = (call, type) => [...name('wasi_snapshot_preview1'), ...name(call), 0x00, type];
const exportStart = (index) => [...name('_start'), 0x00, index];
const exportMemory = [...name('memory'), 0x02, 0x00];
const exportInitialize = [...name('_initialize'), 0x00, 0x00];
// A module of the given function imports, numbered first, and functions of type () -> (), each
// given as its instructions without the end. Its first function of its own is exported as _start
// unless exports says otherwise, and with start it is the start section's too. tag declares
// exception tag 0, of type () -> (); memory is its size in pages, in LEB128; data its active
// data segments.
const module = ({ imports = [], code = [[]], exports, start = false, tag = false,
  memory = [0x01], data = [] }) => {
  const first = imports.length;
  const body = (instructions) => [instructions.length + 2, 0x00, ...instructions, 0x0b];
  return [...header, ...types,
    ...(imports.length ? section(2, ...imports) : []),
    ...section(3, ...code.map(() => [0x00])),
    ...section(5, [0x00, ...memory]),
    ...(tag ? section(13, [0x00, 0x00]) : []),
    ...section(7, ...(exports ?? [exportStart(first), exportMemory])),
    ...(start ? [0x08, 0x01, first] : []),
    ...section(10, ...code.map(body)),
    ...(data.length ? section(11, ...data) : [])];
};
const [unreachable, call, i32, i64, drop, throw0, tryEmpty, catchAll] =
  [0x00, 0x10, 0x41, 0x42, 0x1a, [0x08, 0x00], [0x06, 0x40], 0x19];
// _start calls proc_exit, function 0, with 3.
const exit3 = { imports: [wasi('proc_exit', 1)], code: [[i32, 3, call, 0]] };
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
  stack_overflow: module({ code: [[call, 0]] }),
  exception: module({ code: [throw0], tag: true }),
  exit: module(exit3),
  // 300, in LEB128.
  exit_wide: module({ ...exit3, code: [[i32, 0xac, 0x02, call, 0]] }),
  exit_i64: module({ imports: [wasi('proc_exit', 2)], code: [[i64, 3, call, 0]] }),
  exit_caught: module({ ...exit3,
    code: [[...tryEmpty, i32, 3, call, 0, catchAll, unreachable, 0x0b]] }),
  // One byte at 65536, where memory's one page ends.
  data_out_of_bounds: module({ data: [[0x00, i32, 0x80, 0x80, 0x04, 0x0b, 0x01, 0x2a]] }),
  // 65536 pages.
  memory_too_large: module({ memory: [0x80, 0x80, 0x04] }),
  wrong_result: module({ imports: [wasi('sched_yield', 4)], code: [[call, 0, drop]] }),
  start_trap: module({ code: [[unreachable]], start: true }),
  start_stack_overflow: module({ code: [[call, 0]], start: true }),
  start_exception: module({ code: [throw0], tag: true, start: true }),
  start_exit: module({ ...exit3, start: true }),
  start_wasi_call: module({ imports: [wasi('sched_yield', 3)], code: [[call, 0, drop]],
    start: true }),
};

// Exception handling is WebAssembly's newest part here, which an older node may lack.
if (['exception', 'start_exception', 'exit_caught'].includes(kind) &&
    !WebAssembly.validate(new Uint8Array(modules[kind]))) {
  console.log(`skipped: node ${process.version} cannot compile WebAssembly exception handling`);
  process.exit(0);
}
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
// Its address space limited, V8 cannot reserve 4 GiB of memory; without, it takes it lazily.
const [command, commandArgs] = kind === 'memory_too_large'
  ? ['/bin/sh', ['-c', 'ulimit -v 3145728 && exec "$@"', 'sh', process.execPath, ...argv]]
  : [process.execPath, argv];
const run = spawnSync(command, commandArgs,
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
