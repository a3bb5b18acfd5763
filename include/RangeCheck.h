#ifndef PELORIX_RANGECHECK_H
#define PELORIX_RANGECHECK_H
/* placeholder: range checks of gas and flow records */
#endif /* PELORIX_RANGECHECK_H */
