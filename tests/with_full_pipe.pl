# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Runs a command with standard output on a pipe that is already full when it starts and is
# drained a moment later, as a slow reader would: perl with_full_pipe.pl COMMAND [ARGUMENT...]
# Its own standard output gets what the command wrote after the filler, and its exit status is
# the command's. On standard error it says so if a byte of the filler went missing or if the
# pipe was left non-blocking: that mode belongs to the pipe, not to the descriptor, so every
# other process writing to it would see its writes fail with EAGAIN.
use strict;
use warnings;
use Errno qw(EAGAIN);
use Fcntl qw(F_GETFL F_SETFL O_NONBLOCK);
use POSIX qw(WIFSIGNALED WTERMSIG WEXITSTATUS);

die "usage: $0 COMMAND [ARGUMENT...]\n" unless @ARGV;
pipe(my $reader, my $writer) or die "pipe: $!";

# Fill the pipe to its last byte: whole pages first, then byte by byte.
my $flags = fcntl($writer, F_GETFL, 0) or die "fcntl: $!";
fcntl($writer, F_SETFL, $flags | O_NONBLOCK) or die "fcntl: $!";
my $filled = 0;
for my $chunk ('f' x 4096, 'f') {
  while (1) {
    my $written = syswrite($writer, $chunk);
    if (!defined $written) {
      last if $! == EAGAIN;
      die "write: $!";
    }
    $filled += $written;
  }
}
fcntl($writer, F_SETFL, $flags) or die "fcntl: $!";

my $pid = fork() // die "fork: $!";
if ($pid == 0) {
  close($reader);
  open(STDOUT, '>&', $writer) or die "dup: $!";
  close($writer);
  exec { $ARGV[0] } @ARGV or die "exec $ARGV[0]: $!";
}

# The runner keeps its own descriptor of the write end, to look at the pipe's mode afterwards.
select(undef, undef, undef, 0.5);
my $received = '';
my $done = 0;
until ($done) {
  my $ready = '';
  vec($ready, fileno($reader), 1) = 1;
  if (select($ready, undef, undef, 0.05) > 0) {
    sysread($reader, $received, 65536, length $received) // die "read: $!";
  }
  $done = waitpid($pid, POSIX::WNOHANG()) == $pid;
}
my $status = $?;
my $left_non_blocking = (fcntl($writer, F_GETFL, 0) or die "fcntl: $!") & O_NONBLOCK;
close($writer);
while (sysread($reader, $received, 65536, length $received)) {}

my $filler = substr($received, 0, $filled, '');
if ($filler ne 'f' x $filled) {
  print STDERR "with_full_pipe: the pipe lost part of the $filled bytes that filled it\n";
}
print STDERR "with_full_pipe: standard output's pipe was left non-blocking\n" if $left_non_blocking;
binmode(STDOUT);
print STDOUT $received;
close(STDOUT) or die "write: $!";
if (WIFSIGNALED($status)) {
  POSIX::sigaction(WTERMSIG($status), POSIX::SigAction->new('DEFAULT'));
  kill WTERMSIG($status), $$;
}
exit WEXITSTATUS($status);
