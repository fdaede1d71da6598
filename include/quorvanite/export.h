/* Symbol visibility for the shared library: everything is hidden unless
 * marked with QUORVANITE_API. */
#ifndef QUORVANITE_EXPORT_H
#define QUORVANITE_EXPORT_H

#define QUORVANITE_API __attribute__((visibility("default")))

#endif
