// The shell's process-wide state block. Filled in by the shell.
