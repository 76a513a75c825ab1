/* The delay-load address tables in a writable section of their own. The
   helper that resolves a delay-loaded function writes its address there,
   and GNU ld 2.44 makes .idata, where dlltool puts them, read-only.
   A sorted pattern that starts with .idata gets ld's order for import
   tables: by library, then its head, its entries and its tail. */
SECTIONS
{
  .didat BLOCK(__section_alignment__) :
  {
    SORT(*)(.idata$5delay)
  }
}
INSERT AFTER .idata;
