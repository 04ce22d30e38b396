// The program of a link check: the library under test is linked whole beside it, with only
// the libraries it declares, so any symbol it takes from elsewhere fails the link.
int main()
{
    return 0;
}
