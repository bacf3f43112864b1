# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Runs a command with standard output on a pipe whose reader has already gone and SIGPIPE
# ignored, so that every write fails with EPIPE instead of killing the writer.
use strict;
use warnings;

$SIG{PIPE} = 'IGNORE';
pipe(my $reader, my $writer) or die "pipe: $!";
close($reader);
open(STDOUT, '>&', $writer) or die "dup: $!";
close($writer);
exec { $ARGV[0] } @ARGV or die "exec $ARGV[0]: $!";
