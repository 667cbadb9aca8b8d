// The end-to-end fixture of the Bluetooth tests (the real window over a simulated board, and
// board faults at chosen frames) is the base of these tests as well; its sources build here
// once more, so both test programs share one fixture.
#include "../bluetooth/HookedBackend.cpp"
#include "../bluetooth/RfTestFixture.cpp"
