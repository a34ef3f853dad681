// Placeholder: replaced by the form compiler.
int main() { return 0; }
