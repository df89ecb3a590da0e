#include "solution/ims_reordering.hpp"

#include <climits>
#include <cstdlib>
#include <vector>

#include "solution/ims_raw_view.hpp"
#include "utilities/sim_messages.hpp"

namespace qv {

using ims::Raw1;

// ---------------------------------------------------------------------------------------------
// Reverse Cuthill-McKee
// ---------------------------------------------------------------------------------------------
namespace {

// Level structure rooted at root over the unmasked nodes: ls holds the nodes level by level,
// xls(l) the start of level l in ls, xls(nlvl+1) one past the end. The mask is restored.
void rcm_root_levels(int root, Raw1<int> xadj, Raw1<int> adj, Raw1<int> mask, int& nlvl, Raw1<int> xls, Raw1<int> ls) {
  mask(root) = 0;
  ls(1) = root;
  nlvl = 0;
  int lvlend = 0, ccsize = 1;
  for (;;) {
    const int lbegin = lvlend + 1;
    lvlend = ccsize;
    ++nlvl;
    xls(nlvl) = lbegin;
    for (int i = lbegin; i <= lvlend; ++i) {
      const int node = ls(i);
      for (int j = xadj(node); j < xadj(node + 1); ++j) {
        const int nbr = adj(j);
        if (mask(nbr) == 0) continue;
        ++ccsize;
        ls(ccsize) = nbr;
        mask(nbr) = 0;
      }
    }
    if (ccsize - lvlend <= 0) break;
  }
  xls(nlvl + 1) = lvlend + 1;
  for (int i = 1; i <= ccsize; ++i) mask(ls(i)) = 1;
}

// Moves root to a pseudo-peripheral node of its component; ls receives its level structure.
void rcm_find_root(int& root, Raw1<int> xadj, Raw1<int> adj, Raw1<int> mask, int& nlvl, Raw1<int> xls, Raw1<int> ls) {
  rcm_root_levels(root, xadj, adj, mask, nlvl, xls, ls);
  const int ccsize = xls(nlvl + 1) - 1;
  if (nlvl == 1 || nlvl == ccsize) return;
  for (;;) {
    const int jstrt = xls(nlvl);
    int mindeg = ccsize;
    root = ls(jstrt);
    if (ccsize != jstrt) {
      for (int j = jstrt; j <= ccsize; ++j) {
        const int node = ls(j);
        int ndeg = 0;
        for (int k = xadj(node); k < xadj(node + 1); ++k) {
          if (mask(adj(k)) > 0) ++ndeg;
        }
        if (ndeg >= mindeg) continue;
        root = node;
        mindeg = ndeg;
      }
    }
    int nunlvl = 0;
    rcm_root_levels(root, xadj, adj, mask, nunlvl, xls, ls);
    if (nunlvl <= nlvl) return;
    nlvl = nunlvl;
    if (nlvl >= ccsize) return;
  }
}

// Degrees within the component of root (entries whose column lies in it, the diagonal counting);
// visited nodes are marked by negating their row start in xadj (a private copy), then restored.
void rcm_degrees(int root, Raw1<int> xadj, Raw1<int> adj, Raw1<int> mask, Raw1<int> deg, int& ccsize, Raw1<int> ls) {
  ls(1) = root;
  xadj(root) = -xadj(root);
  int lvlend = 0;
  ccsize = 1;
  for (;;) {
    const int lbegin = lvlend + 1;
    lvlend = ccsize;
    for (int i = lbegin; i <= lvlend; ++i) {
      const int node = ls(i);
      const int jstrt = -xadj(node);
      const int jstop = std::abs(xadj(node + 1)) - 1;
      int ideg = 0;
      for (int j = jstrt; j <= jstop; ++j) {
        const int nbr = adj(j);
        if (mask(nbr) == 0) continue;
        ++ideg;
        if (xadj(nbr) < 0) continue;
        xadj(nbr) = -xadj(nbr);
        ++ccsize;
        ls(ccsize) = nbr;
      }
      deg(node) = ideg;
    }
    if (ccsize - lvlend <= 0) break;
  }
  for (int i = 1; i <= ccsize; ++i) {
    const int node = ls(i);
    xadj(node) = -xadj(node);
  }
}

// Cuthill-McKee numbering of the component of root into perm, then reversed.
void rcm_number(int root, Raw1<int> xadj, Raw1<int> adj, Raw1<int> mask, Raw1<int> perm, int& ccsize, Raw1<int> deg) {
  rcm_degrees(root, xadj, adj, mask, deg, ccsize, perm);
  mask(root) = 0;
  if (ccsize <= 1) return;
  int lvlend = 0, lnbr = 1;
  while (lnbr > lvlend) {
    const int lbegin = lvlend + 1;
    lvlend = lnbr;
    for (int i = lbegin; i <= lvlend; ++i) {
      const int node = perm(i);
      const int fnbr = lnbr + 1;
      for (int j = xadj(node); j < xadj(node + 1); ++j) {
        const int nbr = adj(j);
        if (mask(nbr) == 0) continue;
        ++lnbr;
        mask(nbr) = 0;
        perm(lnbr) = nbr;
      }
      if (fnbr >= lnbr) continue;
      // Stable insertion sort of the new neighbours by increasing degree.
      for (int k = fnbr + 1; k <= lnbr; ++k) {
        const int nbr = perm(k);
        int l = k - 1;
        while (l >= fnbr && deg(perm(l)) > deg(nbr)) {
          perm(l + 1) = perm(l);
          --l;
        }
        perm(l + 1) = nbr;
      }
    }
  }
  for (int i = 1, l = ccsize; i < l; ++i, --l) {
    const int t = perm(l);
    perm(l) = perm(i);
    perm(i) = t;
  }
}

}  // namespace

void ims_rcm_order(int neq, int /*nja*/, const Array1<int>& ia, const Array1<int>& ja, const Array1<int>& lorder_,
                   const Array1<int>& mask_, const Array1<int>& xls_) {
  std::vector<int> xadj_copy(ia.data(), ia.data() + neq + 1);
  Raw1<int> xadj(xadj_copy.data()), adj(ja), lorder(lorder_), mask(mask_), xls(xls_);
  for (int i = 1; i <= neq; ++i) mask(i) = 1;
  int num = 1;
  for (int i = 1; i <= neq; ++i) {
    if (mask(i) == 0) continue;
    int root = i, nlvl = 0, ccsize = 0;
    Raw1<int> seg(lorder.p + (num - 1));
    rcm_find_root(root, xadj, adj, mask, nlvl, xls, seg);
    rcm_number(root, xadj, adj, mask, seg, ccsize, xls);
    num += ccsize;
    if (num > neq) break;
  }
}

// ---------------------------------------------------------------------------------------------
// Minimum degree
//
// The quotient-graph elimination of the published sparse-matrix ordering: every node has a list
// of cells (v: the member, l: the next cell); an uneliminated node lists its neighbours and the
// elements (eliminated nodes) it belongs to, an element lists its boundary nodes. Uneliminated
// nodes stand in doubly linked lists by degree (head, next forward, last backward or -degree at
// the head of a list). next(v) < 0 marks an eliminated node; mark holds tags. Tags grow with the
// fill, so they are kept in 64 bits.
// ---------------------------------------------------------------------------------------------
namespace {

struct MdGraph {
  Raw1<int> v, l, head, last, next;
  Raw1<long long> mark;
};

// Builds the node lists and the degree lists; returns 0 or the storage shortfall code.
int md_init(int n, Raw1<int> ia, Raw1<int> ja, int max, MdGraph& g, long long tag) {
  for (int vi = 1; vi <= n; ++vi) {
    g.mark(vi) = 1;
    g.l(vi) = 0;
    g.head(vi) = 0;
  }
  int sfs = n + 1;
  for (int vi = 1; vi <= n; ++vi) {
    for (int j = ia(vi); j < ia(vi + 1); ++j) {
      const int vj = ja(j);
      if (vj == vi) continue;
      if (vj < vi) {
        // Already linked from row vj?
        bool found = false;
        int lvk = vi;
        const long long kmax = g.mark(vi) - 1;
        for (long long k = 1; k <= kmax; ++k) {
          lvk = g.l(lvk);
          if (g.v(lvk) == vj) {
            found = true;
            break;
          }
        }
        if (found) continue;
      }
      if (sfs >= max) return 9 * n + vi;
      g.mark(vi) += 1;
      g.v(sfs) = vj;
      g.l(sfs) = g.l(vi);
      g.l(vi) = sfs;
      ++sfs;
      g.mark(vj) += 1;
      g.v(sfs) = vi;
      g.l(sfs) = g.l(vj);
      g.l(vj) = sfs;
      ++sfs;
    }
  }
  for (int vi = 1; vi <= n; ++vi) {
    const int dvi = static_cast<int>(g.mark(vi));
    g.next(vi) = g.head(dvi);
    g.head(dvi) = vi;
    g.last(vi) = -dvi;
    if (g.next(vi) > 0) g.last(g.next(vi)) = vi;
    g.mark(vi) = tag;
  }
  return 0;
}

// Forms the element of vk from its uneliminated neighbours and the elements it absorbs; the
// element's boundary list ends at tail.
void md_form_element(int vk, int& tail, MdGraph& g) {
  const long long tag = g.mark(vk);
  tail = vk;
  int ls = g.l(vk);
  while (ls != 0) {
    const int s = ls;
    ls = g.l(s);
    const int vs = g.v(s);
    if (g.next(vs) >= 0) {
      g.mark(vs) = tag;
      g.l(tail) = s;
      tail = s;
    } else {
      const int es = vs;
      int lb = g.l(es);
      const int blpmax = g.last(es);
      for (int blp = 1; blp <= blpmax; ++blp) {
        const int b = lb;
        lb = g.l(b);
        const int vb = g.v(b);
        if (g.mark(vb) >= tag) continue;
        g.mark(vb) = tag;
        g.l(tail) = b;
        tail = b;
      }
      g.mark(es) = tag;
    }
  }
  g.l(tail) = 0;
}

// Purges absorbed elements from the lists of the element's nodes, numbers the nodes left with
// no other neighbour (mass elimination), and classifies the others for the degree update.
void md_purge(int& k, int ek, int& tail, MdGraph& g) {
  const long long tag = g.mark(ek);
  int li = ek;
  const int ilpmax = g.last(ek);
  for (int ilp = 1; ilp <= ilpmax; ++ilp) {
    const int i = li;
    li = g.l(i);
    const int vi = g.v(li);
    // Out of its degree list.
    if (g.last(vi) != 0) {
      if (g.last(vi) > 0) {
        g.next(g.last(vi)) = g.next(vi);
      } else {
        g.head(-g.last(vi)) = g.next(vi);
      }
      if (g.next(vi) > 0) g.last(g.next(vi)) = g.last(vi);
    }
    // Drop the items of the new element from its list, keeping one freed cell.
    int free_cell = 0;
    int ls = vi;
    for (;;) {
      const int s = ls;
      ls = g.l(s);
      if (ls == 0) break;
      const int es = g.v(ls);
      if (g.mark(es) >= tag) {
        free_cell = ls;
        g.l(s) = g.l(ls);
        ls = s;
      }
    }
    const int lvi = g.l(vi);
    if (lvi == 0) {
      // Interior: eliminated together with ek.
      g.l(i) = g.l(li);
      li = i;
      ++k;
      g.next(vi) = -k;
      g.last(ek) -= 1;
      continue;
    }
    const int evi = g.v(lvi);
    if (g.l(lvi) == 0 && g.next(evi) < 0) {
      if (g.mark(evi) >= 0) {
        // Prototype: its list is ek and evi alone; moved to the end of the boundary list.
        g.last(vi) = evi;
        g.mark(evi) = -1;
        g.l(tail) = li;
        tail = li;
        g.l(i) = g.l(li);
        li = i;
      } else {
        // Duplicate of the prototype of evi.
        g.last(vi) = 0;
        g.mark(evi) -= 1;
      }
    } else {
      g.last(vi) = -ek;
    }
    if (free_cell != 0) {
      g.v(free_cell) = ek;
      g.l(free_cell) = g.l(vi);
      g.l(vi) = free_cell;
    }
  }
  g.l(tail) = 0;
}

void md_insert(int vi, int dvi, int& dmin, MdGraph& g) {
  g.next(vi) = g.head(dvi);
  g.head(dvi) = vi;
  g.last(vi) = -dvi;
  if (g.next(vi) > 0) g.last(g.next(vi)) = vi;
  if (dvi < dmin) dmin = dvi;
}

// New degrees of the nodes of ek, each inserted at the head of its degree list.
void md_update(int ek, int& dmin, MdGraph& g) {
  long long tag = g.mark(ek) - g.last(ek);
  int i = ek;
  const int ilpmax = g.last(ek);
  for (int ilp = 1; ilp <= ilpmax; ++ilp) {
    i = g.l(i);
    const int vi = g.v(i);
    const int lastvi = g.last(vi);
    if (lastvi == 0) continue;  // duplicate
    if (lastvi > 0) {
      // Prototype: degree by inclusion and exclusion of ek and its other element.
      const int evi = lastvi;
      const int dvi = static_cast<int>(g.last(ek) + g.last(evi) + g.mark(evi));
      g.mark(evi) = 0;
      md_insert(vi, dvi, dmin, g);
      continue;
    }
    ++tag;
    int dvi = g.last(ek);
    bool outmatched = false;
    int s = g.l(vi);  // ek itself stands first
    for (s = g.l(s); s != 0; s = g.l(s)) {
      const int vs = g.v(s);
      if (g.next(vs) >= 0) {
        g.mark(vs) = tag;
        ++dvi;
        continue;
      }
      const int es = vs;
      if (g.mark(es) < 0) {
        // Outmatched by a prototype: no degree now; adjust the overlap counts.
        g.last(vi) = 0;
        g.mark(es) -= 1;
        for (s = g.l(s); s != 0; s = g.l(s)) {
          const int e2 = g.v(s);
          if (g.mark(e2) < 0) g.mark(e2) -= 1;
        }
        outmatched = true;
        break;
      }
      int b = es;
      const int blpmax = g.last(es);
      for (int blp = 1; blp <= blpmax; ++blp) {
        b = g.l(b);
        const int vb = g.v(b);
        if (g.mark(vb) >= tag) continue;
        g.mark(vb) = tag;
        ++dvi;
      }
    }
    if (!outmatched) md_insert(vi, dvi, dmin, g);
  }
}

}  // namespace

void ims_md_order(int neq, int /*nja*/, int nsp, const Array1<int>& ia_, const Array1<int>& ja_,
                  const Array1<int>& lorder, const Array1<int>& iwork, const Array1<int>& isp_, int& iflag) {
  iflag = 0;
  const int n = neq;
  if (n < 1) return;
  const int max = (nsp - n) / 2;
  if (max < n) {
    iflag = 10 * n + 1;
    return;
  }
  Raw1<int> isp(isp_);
  std::vector<long long> mark(static_cast<std::size_t>(n));
  MdGraph g{Raw1<int>(isp.p),  Raw1<int>(isp.p + max), Raw1<int>(isp.p + 2 * max),
            Raw1<int>(lorder), Raw1<int>(iwork),       Raw1<long long>(mark.data())};
  long long tag = 0;
  iflag = md_init(n, Raw1<int>(ia_), Raw1<int>(ja_), max, g, tag);
  if (iflag != 0) return;
  int k = 0, dmin = 1;
  while (k < n) {
    while (dmin <= n && g.head(dmin) <= 0) ++dmin;
    if (dmin > n) {
      // The degree lists ran dry before every node was numbered: the graph was inconsistent.
      iflag = 11 * n + 1;
      return;
    }
    const int vk = g.head(dmin);
    g.head(dmin) = g.next(vk);
    if (g.head(dmin) > 0) g.last(g.head(dmin)) = -dmin;
    ++k;
    g.next(vk) = -k;
    const int ek = vk;
    g.last(ek) = dmin - 1;
    tag += g.last(ek);
    g.mark(vk) = tag;
    int tail = 0;
    md_form_element(vk, tail, g);
    md_purge(k, ek, tail, g);
    md_update(ek, dmin, g);
  }
  for (int j = 1; j <= n; ++j) {
    g.next(j) = -g.next(j);
    g.last(g.next(j)) = j;
  }
}

// ---------------------------------------------------------------------------------------------

void imslinearsub_calc_order(int iord, int neq, int nja, const Array1<int>& ia, const Array1<int>& ja,
                             const Array1<int>& lorder, const Array1<int>& iorder) {
  for (int i = 1; i <= neq; ++i) {
    lorder(i) = 0;
    iorder(i) = 0;
  }
  if (iord == IORD_RCM) {
    std::vector<int> mask(static_cast<std::size_t>(neq)), xls(static_cast<std::size_t>(neq) + 1);
    ims_rcm_order(neq, nja, ia, ja, lorder, Array1<int>(mask.data(), neq), Array1<int>(xls.data(), neq + 1));
  } else if (iord == IORD_MD) {
    const long long nsp64 = 3LL * neq + 4LL * nja;
    int iflag = 0;
    if (nsp64 > INT_MAX) {
      iflag = 1;
    } else {
      const int nsp = static_cast<int>(nsp64);
      std::vector<int> iwork(static_cast<std::size_t>(neq)), isp(static_cast<std::size_t>(nsp));
      ims_md_order(neq, nja, nsp, ia, ja, lorder, Array1<int>(iwork.data(), neq), Array1<int>(isp.data(), nsp), iflag);
    }
    if (iflag != 0) {
      sim_store_error(std::string("IMSLINEARSUB_CALC_ORDER ERROR CREATING MINIMUM DEGREE ") + " " +
                      "ORDER PERMUTATION ");
    }
  }
  for (int i = 1; i <= neq; ++i) {
    const int k = lorder(i);
    if (k >= 1 && k <= neq) iorder(k) = i;
  }
  if (sim_count_errors() > 0) {
    // Ends the run as a parser with no file attached would: the unit error names no file.
    sim_store_error_unit(0, true);
  }
}

// ---------------------------------------------------------------------------------------------

void ims_permute_matrix(int neq, int /*nja*/, const Array1<double>& a_, const Array1<int>& ja_, const Array1<int>& ia_,
                        const Array1<double>& ao_, const Array1<int>& jao_, const Array1<int>& iao_,
                        const Array1<int>& perm_, const Array1<int>& qperm_, int job) {
  Raw1<double> a(a_), ao(ao_);
  Raw1<int> ja(ja_), ia(ia_), jao(jao_), iao(iao_), perm(perm_), qperm(qperm_);
  const int n = neq;
  for (int j = 1; j <= n; ++j) iao(perm(j) + 1) = ia(j + 1) - ia(j);
  iao(1) = 1;
  for (int j = 1; j <= n; ++j) iao(j + 1) += iao(j);
  const bool values = (job % 2) == 1;
  for (int ii = 1; ii <= n; ++ii) {
    int ko = iao(perm(ii));
    for (int k = ia(ii); k < ia(ii + 1); ++k) {
      jao(ko) = ja(k);
      if (values) ao(ko) = a(k);
      ++ko;
    }
  }
  const int nnz = iao(n + 1) - 1;
  const Raw1<int>& cperm = job <= 2 ? perm : qperm;
  for (int k = 1; k <= nnz; ++k) jao(k) = cperm(jao(k));
}

void ims_permute_vec_inplace(int n, const Array1<double>& x_, const Array1<int>& perm_) {
  if (n < 1) return;
  Raw1<double> x(x_);
  Raw1<int> perm(perm_);
  // Follow each cycle of the permutation, carrying values forward; visited positions are
  // marked by a negative perm and restored at the end.
  for (int start = 1; start <= n; ++start) {
    if (perm(start) < 0) continue;
    double carry = x(start);
    int pos = perm(start);
    perm(start) = -perm(start);
    while (perm(pos) > 0) {
      const double held = x(pos);
      x(pos) = carry;
      carry = held;
      const int nxt = perm(pos);
      perm(pos) = -nxt;
      pos = nxt;
    }
    x(pos) = carry;
  }
  for (int j = 1; j <= n; ++j) perm(j) = -perm(j);
}

}  // namespace qv
