// Keeps the app library non-empty while the shell is only main().
