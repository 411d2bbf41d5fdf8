// A tiny module that tests load under different file names.
extern "C" __attribute__((visibility("default"))) int ProbeAnswer() { return 42; }
