// Compiles the precompiled headers of its target; nothing else.
