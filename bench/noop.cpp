// The floor of the whole-run figures: a static program that does nothing.
int main() { return 0; }
