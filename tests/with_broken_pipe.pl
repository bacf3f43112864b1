# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Runs a command with standard output on a pipe whose reader has already gone:
#   perl with_broken_pipe.pl ignore|default COMMAND [ARGUMENT...]
# With SIGPIPE ignored every write fails with EPIPE; at its default, as in a shell pipeline, the
# first write ends the writer, unless its runtime ignores the signal itself.
use strict;
use warnings;

my $disposition = shift @ARGV;
die "usage: $0 ignore|default COMMAND [ARGUMENT...]\n"
  unless @ARGV && defined $disposition && $disposition =~ /^(ignore|default)$/;
$SIG{PIPE} = uc $disposition;
pipe(my $reader, my $writer) or die "pipe: $!";
close($reader);
open(STDOUT, '>&', $writer) or die "dup: $!";
close($writer);
exec { $ARGV[0] } @ARGV or die "exec $ARGV[0]: $!";
