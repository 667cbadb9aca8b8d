#pragma once

// Whether the reader of the process's standard output has gone away (the other end of a pipe
// or socket was closed, as when `| head` has read its lines), found without writing to it.
// POSIX: poll() reports an error or hang-up on descriptor 1. Windows: not detected here; a
// failed write tells instead. Any thread.
namespace OutputPipe {

bool readerGone();

// Standard output and error carry the bytes written to them unchanged. Windows: the C runtime's
// text mode would turn every LF into CR LF, so an export's CR LF rows arrived as CR CR LF;
// both streams are put in binary mode. POSIX: they already are. Call before the first write.
void keepBytesUnchanged();

} // namespace OutputPipe
