// ESTB: block estimation. The run itself is still to come.
int main() { return 0; }
