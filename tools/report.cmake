# The calculation reports (HTML pages with SVG charts) and the SHA-256 of their input files,
# which OpenSSL's libcrypto computes.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
set(pelorix_report_sources cli/html_text.cpp cli/svg_chart.cpp cli/html_report.cpp cli/file_digest.cpp)
set(pelorix_report_libraries OpenSSL::Crypto)
