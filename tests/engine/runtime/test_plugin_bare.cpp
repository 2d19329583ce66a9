// A module without the initialiser export: the loader must free it and keep nothing.
extern "C" __attribute__((visibility("default"))) int TestPlugInBareValue()
{
    return 42;
}
