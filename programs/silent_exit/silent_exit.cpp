// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
// Does nothing observable: no output, so no write can fail, and the exit status is always 0.
int main() { return 0; }
