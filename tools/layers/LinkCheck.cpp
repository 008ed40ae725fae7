// The program of the layers' link checks: it only has to link.
int main() { return 0; }
