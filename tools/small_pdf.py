"""The bytes of a small PDF file written by the checks and benchmarks: the numbered objects
in order, a cross-reference table and a trailer whose Root is object 1."""


def assemble_pdf(objects):
    """`objects` are the bodies of objects 1, 2, ... (bytes, between "N 0 obj" and "endobj")."""
    data = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(data))
        data += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    data += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    return data
